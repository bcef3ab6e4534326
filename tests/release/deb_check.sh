#!/usr/bin/env bash
# usage: deb_check.sh RELEASE_FOLDER VERSION WORK_FOLDER
# The release's Debian package: its name and version, its files and lintian (as
# tests/e2e/package_check.sh holds every package), then installed on this machine with
# dpkg, its game run from /usr/bin, and purged, which must leave every folder it touched
# as it was. A machine that already has the game installed, or a user other than root,
# is left alone.
set -euo pipefail
files=$1
version=$2
work=$3
fail() {
  echo "deb: $*" >&2
  exit 1
}
deb=$files/vexmarch_${version}_amd64.deb
[[ -f $deb ]] || fail "no vexmarch_${version}_amd64.deb in the release"
[[ $(dpkg-deb -f "$deb" Package Version | tr '\n' ' ') == "Package: vexmarch Version: $version " ]] ||
  fail "the package says $(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')"
command -v lintian >/dev/null || { echo "deb: lintian is missing, skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian rejects it: $(cat "$work/lintian.txt")"
dpkg-deb -c "$deb" | awk '{ print $1, $2 }' | sort -u >"$work/owners"
[[ $(cut -d' ' -f2 "$work/owners" | sort -u) == root/root ]] || fail "its files are not root's: $(cat "$work/owners")"

[[ $(id -u) -eq 0 ]] || { echo "deb: installing needs root, skipped"; exit 77; }
if dpkg-query -W -f='${Status}' vexmarch 2>/dev/null | grep -q installed; then
  echo "deb: vexmarch is installed on this machine already; it is left alone, skipped"
  exit 77
fi
# The folders the package puts files in, listed with their contents before and after.
folders=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\.||; s|/[^/]*$||' | sort -u)
# shellcheck disable=SC2086  # the folders have no blanks
snapshot() { { find $folders /usr/share/vexmarch /usr/share/doc/vexmarch 2>/dev/null || true; } | sort; }
snapshot >"$work/before"
# Whatever happens from here, the machine is left without the game.
trap 'dpkg --purge vexmarch >/dev/null 2>&1 || true' EXIT
dpkg -i "$deb" >"$work/install.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/install.log")"
said=$(/usr/bin/vexmarch --version 2>&1) || said="failed: $said"
dpkg-query -L vexmarch >"$work/installed"
dpkg --purge vexmarch >"$work/purge.log" 2>&1 || fail "dpkg --purge failed: $(cat "$work/purge.log")"
[[ $said == "vexmarch $version" ]] || fail "the installed game says '$said'"
grep -qx /usr/bin/vexmarch "$work/installed" || fail "dpkg does not list /usr/bin/vexmarch as installed"
snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/left.diff" || fail "purging left behind: $(cat "$work/left.diff")"
echo "deb: lintian passes; installed, the game says '$said', purged leaving nothing behind"
