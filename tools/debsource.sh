#!/usr/bin/env bash
# usage: tools/debsource.sh BINARY_PACKAGE
# Fetches and unpacks the distribution's source of an installed binary package (say
# libsdl2-dev), in the very version installed, into a cache outside the clone, and
# prints the unpacked folder. Only the first call downloads; later ones print the
# folder at once. Needs dpkg-dev (dpkg-source). apt runs with a private sources list that names `deb-src` for the
# system's own archive addresses, so the system's apt set-up is left as it is.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BINARY_PACKAGE" >&2
  exit 2
fi
binary=$1
read -r source version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$binary" 2>/dev/null) || {
  echo "debsource: $binary is not installed" >&2
  exit 1
}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vexmarch/src
target="$cache/$source-${version#*:}"  # no epoch colon in the folder name
if [[ -f "$target/.unpacked" ]]; then
  echo "$target"
  exit 0
fi

apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$cache"
# One fetch at a time: two builds may ask for sources together.
exec 9>"$cache/.lock"
flock 9
if [[ -f "$target/.unpacked" ]]; then
  echo "$target"
  exit 0
fi
# deb-src lines for the archives the system installs from (one-line and deb822 files).
{
  grep -hE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' || true
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; comps = ""; signed = ""; enabled = "yes"
        for (i = 1; i <= NF; ++i) {
          line = $i
          if (line ~ /^#/) continue
          split(line, kv, ":[[:space:]]*")
          key = kv[1]; value = substr(line, length(key) + 2); sub(/^[[:space:]]+/, "", value)
          if (key == "Types") types = value
          else if (key == "URIs") uris = value
          else if (key == "Suites") suites = value
          else if (key == "Components") comps = value
          else if (key == "Signed-By") signed = value
          else if (key == "Enabled") enabled = value
        }
        if (types !~ /(^|[[:space:]])deb([[:space:]]|$)/ || enabled == "no") next
        n = split(uris, u, /[[:space:]]+/); m = split(suites, s, /[[:space:]]+/)
        for (a = 1; a <= n; ++a) for (b = 1; b <= m; ++b) {
          opts = (signed != "" && signed !~ /\n/) ? "[signed-by=" signed "] " : ""
          print "deb-src " opts u[a] " " s[b] " " comps
        }
      }' "$f"
  done
} | sort -u >"$apt_dir/sources.list"

apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
             -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Get::List-Cleanup=0" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update -qq >&2
work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
# An archive keeps only the newest revision of a package; when the installed one is gone,
# the newest revision of the same upstream version that can be had stands in for it.
fetch() { (cd "$work" && apt-get "${apt_options[@]}" source -qq --download-only "$1" >&2); }
if ! fetch "$source=$version"; then
  upstream=${version#*:}
  upstream=${upstream%-*}
  fetched=
  while read -r candidate; do
    revision=${candidate#*:}
    [[ ${revision%-*} == "$upstream" && $candidate != "$version" ]] || continue
    rm -f "$work"/*
    if fetch "$source=$candidate"; then
      echo "debsource: $source $version is gone from the archive, using $candidate" >&2
      fetched=1
      break
    fi
  done < <(apt-cache "${apt_options[@]}" showsrc "$source" 2>/dev/null |
             awk '/^Version:/ { print $2 }' | sort -urV)
  [[ -n $fetched ]] || { echo "debsource: no source of $source $upstream to be had" >&2; exit 1; }
fi
(cd "$work" && dpkg-source --no-check -x ./*.dsc unpacked >&2)
rm -rf "$target"
mv "$work/unpacked" "$target"
touch "$target/.unpacked"
echo "$target"
