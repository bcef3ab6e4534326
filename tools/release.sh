#!/usr/bin/env bash
# usage: tools/release.sh [FOLDER]
# Installs what is missing and makes every file of a release into FOLDER (release/ by
# default): the Debian package, the Windows zip, the page as a zip for any static host,
# the source as a tarball, their SHA256SUMS and the release notes from dist/changelog.
# Every date inside them is the changelog's newest entry (SOURCE_DATE_EPOCH), their
# order, owners and modes are fixed and no build path is kept, so two runs from the same
# commit, in any two clones, give the same bytes. From a clone the working tree must be
# committed: the tarball holds the files git knows.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-release}
out=$(mkdir -p "$out" && cd "$out" && pwd)

if git rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
   [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "release: the working tree has changes; commit them first" >&2
  exit 1
fi
tools/setup.sh --release
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(tools/release_date.sh)}
export TZ=UTC LC_ALL=C
umask 022
jobs=$(nproc)
version=$(sed -n 's/^project(vexmarch VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
name=vexmarch-$version
start=$SECONDS

# pack FOLDER ZIP: the folder's tree into a zip, sorted, dated SOURCE_DATE_EPOCH (a zip
# keeps local time, hence UTC above), read-only files in writable folders, no owners.
pack() {
  local folder=$1 zip_file=$2
  find "$folder" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
  find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$zip_file"
  (cd "$(dirname "$folder")" && find "$(basename "$folder")" | sort | zip -q -X -9 "$zip_file" -@)
}

# The Debian package, checked as tests/e2e/package_check.sh holds every package: its
# files, lintian, the hardening flags, the desktop entry and the metainfo.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVEXMARCH_TESTS=OFF \
  -DVEXMARCH_BENCHMARKS=OFF -DVEXMARCH_SANITIZE=OFF -DVEXMARCH_FUZZ=OFF \
  -DVEXMARCH_HARDEN=ON >/dev/null
cmake --build build-release -j"$jobs"
bash tests/e2e/package_check.sh "$PWD/build-release" "$PWD/build-release/package"
deb=vexmarch_${version}_amd64.deb
cp build-release/package/"$deb" "$out/"

# Windows: tools/windows.sh makes the zip with the same dates.
tools/windows.sh
cp "build-windows/$name-win64.zip" "$out/"

# The page, without the measuring harness, in a folder of its own: every address in it
# is relative, so it plays from wherever the folder is put.
tools/web.sh --build
stage=build-release/web
rm -rf "$stage"
mkdir -p "$stage"
cp -r build-web/page "$stage/vexmarch"
rm -f "$stage"/vexmarch/{measure.html,frames.html,vexmarch-measure-wave.*}
pack "$stage/vexmarch" "$out/$name-web.zip"

# The source: the files git knows (or, from an unpacked tarball, every file outside the
# build folders), in one folder named after the version.
stage=build-release/source
rm -rf "$stage"
mkdir -p "$stage/$name"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z
else
  find . -path './build*' -prune -o -path ./release -prune -o -type f -printf '%P\0'
fi | grep -zv "^${out#"$PWD"/}/" | tar --null -T - -cf - | tar -xf - -C "$stage/$name"
find "$stage" -exec chmod go-w {} + -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -cf - "$name" |
  gzip -9n >"$out/$name.tar.gz"

# The notes: the changelog's newest entry, and how to check the files.
{
  echo "# Vexmarch $version"
  echo
  sed -n '3,/^ -- /p' dist/changelog | sed '/^ -- /d; /^$/d; s/^  \* /- /; s/^    /  /'
  echo
  echo "Check the downloads with \`sha256sum -c SHA256SUMS\` in their folder."
} >"$out/$name-notes.md"

(cd "$out" && sha256sum "$deb" "$name-win64.zip" "$name-web.zip" "$name.tar.gz" >SHA256SUMS)
echo "release: $out, made in $((SECONDS - start)) s"
(cd "$out" && ls -l --time-style=+ "$deb" "$name-win64.zip" "$name-web.zip" "$name.tar.gz" \
   SHA256SUMS "$name-notes.md" | awk '{ print "  " $5 "  " $6 }')
