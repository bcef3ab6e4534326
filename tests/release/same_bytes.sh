#!/usr/bin/env bash
# usage: same_bytes.sh SOURCE_TREE WORK_FOLDER
# Makes the release twice, with tools/release.sh in two clones of the source's commit at
# folders of different names and depths (the second as another user on another host, as
# far as this machine allows), and holds the two against each other: the same
# SHA256SUMS, and each file byte for byte (diffoscope, when it is installed, says where
# two differ). The first clone's files stay in WORK_FOLDER/files for the other checks.
# Then each file's name, its sum, the zips' dates and the Windows programs' link times.
set -euo pipefail
source_tree=$1
work=$2
fail() {
  echo "release: $*" >&2
  exit 1
}
git -C "$source_tree" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "release: the source is no git clone, skipped"; exit 77; }
command -v emcc >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  { echo "release: emscripten or the mingw-w64 compilers are missing, skipped"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
clones=("$work/one" "$work/second/clone")
# The second run is told of another user and, where this user may (root), runs under a
# host name of its own, so that equal bytes also say that neither name is kept.
as_other=(env USER=vexmarch-second LOGNAME=vexmarch-second)
if [[ $(id -u) -eq 0 ]] && unshare --uts true 2>/dev/null; then
  as_other=(unshare --uts sh -c 'hostname vexmarch-second-host && exec "$@"' sh "${as_other[@]}")
fi
for clone in "${clones[@]}"; do
  git clone -q --no-hardlinks "$source_tree" "$clone"
  start=$SECONDS
  run=()
  [[ $clone == "${clones[0]}" ]] || run=("${as_other[@]}")
  "${run[@]}" bash "$clone/tools/release.sh" "$clone/release" >"$clone.log" 2>&1 ||
    fail "tools/release.sh failed in $clone: $(tail -n 30 "$clone.log")"
  echo "release: made in $clone in $((SECONDS - start)) s"
done
one=${clones[0]}/release
two=${clones[1]}/release
mv "$one" "$work/files"
one=$work/files

if ! cmp -s "$one/SHA256SUMS" "$two/SHA256SUMS"; then
  diff "$one/SHA256SUMS" "$two/SHA256SUMS" >&2 || true
  if command -v diffoscope >/dev/null; then
    for file in "$one"/*; do
      cmp -s "$file" "$two/${file##*/}" ||
        diffoscope --text "$work/${file##*/}.diffoscope" "$file" "$two/${file##*/}" >/dev/null || true
    done
    fail "two runs differ; diffoscope's reports are in $work"
  fi
  fail "two runs differ"
fi
diff -r "$one" "$two" >/dev/null || fail "the two release folders differ: $(diff -rq "$one" "$two")"

version=$(sed -n 's/^project(vexmarch VERSION \([^ )]*\).*/\1/p' "$source_tree/CMakeLists.txt")
names="SHA256SUMS
vexmarch-$version-notes.md
vexmarch-$version-web.zip
vexmarch-$version-win64.zip
vexmarch-$version.tar.gz
vexmarch_${version}_amd64.deb"
[[ $(cd "$one" && ls | LC_ALL=C sort) == "$(LC_ALL=C sort <<<"$names")" ]] ||
  fail "the release holds $(cd "$one" && ls | tr '\n' ' ')"
(cd "$one" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check"
[[ $(wc -l <"$one/SHA256SUMS") -eq 4 ]] || fail "SHA256SUMS does not list the four files"
grep -q '^- ' "$one/vexmarch-$version-notes.md" || fail "the notes hold no entry of the changelog"

# Every entry of both zips and the tarball carries the changelog's date.
epoch=$(bash "$source_tree/tools/release_date.sh")
day=$(TZ=UTC date -d "@$epoch" +'%Y-%m-%d %H:%M')
for zip in "$one"/*.zip; do
  TZ=UTC unzip -Z -T "$zip" | awk 'NF >= 8 && $1 ~ /^[-d]/ { print $7 }' | sort -u >"$work/dates" ||
    fail "$zip cannot be read"
  [[ $(cat "$work/dates") == "$(TZ=UTC date -d "@$epoch" +%Y%m%d.%H%M%S)" ]] ||
    fail "${zip##*/} holds the dates $(tr '\n' ' ' <"$work/dates"), not only $day"
done
tar -tvzf "$one/vexmarch-$version.tar.gz" --full-time | awk '{ print $2, $4 " " $5 }' | sort -u >"$work/owners"
[[ $(cat "$work/owners") == "0/0 $(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ]] ||
  fail "the tarball's owners and dates are $(tr '\n' ' ' <"$work/owners")"
# The Windows programs' link times, in their PE file headers.
mkdir -p "$work/win64"
unzip -q "$one/vexmarch-$version-win64.zip" -d "$work/win64"
for program in "$work"/win64/*/*.exe "$work"/win64/*/*.dll; do
  at=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
  stamp=$(od -An -tu4 -j$((at + 8)) -N4 "$program" | tr -d ' ')
  [[ $stamp == "$epoch" ]] || fail "${program##*/} says it was linked at $stamp, not $epoch"
done
echo "release: two runs in two clones gave the same bytes: $(cd "$one" && ls | tr '\n' ' ')"
