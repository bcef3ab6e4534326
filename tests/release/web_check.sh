#!/usr/bin/env bash
# usage: web_check.sh SOURCE_TREE RELEASE_FOLDER VERSION WORK_FOLDER
# The release's page, unpacked into games/ of an otherwise empty static site and so
# served from /games/vexmarch/: the browser journey plays it there, installs it, and
# starts it offline after one load (tests/web/journey.mjs).
set -euo pipefail
source_tree=$1
files=$2
version=$3
work=$4
for tool in chromium node unzip; do
  command -v "$tool" >/dev/null || { echo "web: $tool is missing, skipped"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/site/games"
unzip -q "$files/vexmarch-$version-web.zip" -d "$work/site/games"
[[ $(ls "$work/site/games") == vexmarch ]] || { echo "web: the zip does not unpack into vexmarch/" >&2; exit 1; }
VEXMARCH_SITE=$work/site VEXMARCH_PAGE_PATH=games/vexmarch/ \
  node "$source_tree/tests/web/journey.mjs" "$work/journey"
