#!/usr/bin/env bash
# usage: package_check.sh BUILD_FOLDER OUTPUT_FOLDER
# Makes the Debian package with `cpack -G DEB` and checks it as a packager would: its
# file list, lintian without errors, the hardening flags, the desktop entry and the
# metainfo through their validators, and the packaged program run from the unpacked tree.
set -euo pipefail

build=$1
out=$2
id=org.vexmarch.Vexmarch
fail() {
  echo "package: $*" >&2
  exit 1
}
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing, skipped"; exit 77; }
done

rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
packages=("$out"/vexmarch_*.deb)
[[ ${#packages[@]} -eq 1 && -f "${packages[0]}" ]] || fail "cpack made no single vexmarch package"
deb=${packages[0]}

# The files, apart from the game's data, which is held against the build's.
expected="./usr/bin/vexmarch
./usr/share/applications/$id.desktop
./usr/share/doc/vexmarch/changelog.gz
./usr/share/doc/vexmarch/copyright
./usr/share/man/man6/vexmarch.6.gz
./usr/share/metainfo/$id.metainfo.xml"
for size in 16 32 48 64 128 256; do
  expected+=$'\n'"./usr/share/icons/hicolor/${size}x$size/apps/$id.png"
done
for folder in pix snd docs; do
  expected+=$'\n'"$(cd "$build" && find "$folder" -type f | sed 's|^|./usr/share/vexmarch/|')"
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$out/files.txt"
diff <(sort <<<"$expected") "$out/files.txt" >"$out/files.diff" ||
  fail "the package's files differ from the expected ones: $(cat "$out/files.diff")"
grep -q 'libsdl2-2.0-0' <<<"$(dpkg-deb -f "$deb" Depends)" || fail "the package does not depend on SDL2"

# lintian fails on errors only; its warnings are shown.
lintian --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>"$out/lintian.err" ||
  fail "lintian rejects the package: $(cat "$out/lintian.txt" "$out/lintian.err")"
[[ ! -s "$out/lintian.txt" ]] || echo "package: lintian says: $(cat "$out/lintian.txt")"
# A build with the distribution's hardening flags shows none of lintian's hardening notes.
if grep -q '^VEXMARCH_HARDEN:BOOL=ON$' "$build/CMakeCache.txt"; then
  lintian --pedantic --display-info \
    --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie \
    "$deb" >"$out/hardening.txt" 2>"$out/hardening.err" ||
    fail "lintian could not look at the hardening: $(cat "$out/hardening.err")"
  [[ ! -s "$out/hardening.txt" ]] || fail "the program lacks hardening: $(cat "$out/hardening.txt")"
fi

dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out/root/usr/share/applications/$id.desktop" >"$out/desktop.txt" 2>&1 ||
  fail "desktop-file-validate rejects the entry: $(cat "$out/desktop.txt")"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/$id.metainfo.xml" \
  >"$out/appstream.txt" 2>&1 || fail "appstreamcli rejects the metainfo: $(cat "$out/appstream.txt")"

scores=$(XDG_DATA_HOME="$out/data" "$out/root/usr/bin/vexmarch" --scores) ||
  fail "the packaged vexmarch --scores failed"
[[ "$scores" == "No finished games yet." ]] || fail "the packaged vexmarch --scores printed '$scores'"
echo "package: $(basename "$deb") has the expected files and passes lintian and both validators"
