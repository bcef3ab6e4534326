#!/usr/bin/env bash
# usage: tarball_check.sh RELEASE_FOLDER VERSION WORK_FOLDER
# The source tarball unpacked in an empty folder, with no git anywhere near: the
# player's build (tools/play.sh's, without opening the window) configures and builds,
# the game says the release's version, and the tree holds no build output.
set -euo pipefail
files=$1
version=$2
work=$3
fail() {
  echo "tarball: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
tar -xzf "$files/vexmarch-$version.tar.gz" -C "$work"
tree=$work/vexmarch-$version
[[ $(ls "$work") == "vexmarch-$version" ]] || fail "the tarball does not unpack into one vexmarch-$version folder"
[[ ! -e $tree/.git ]] || fail "the tarball holds .git"
! find "$tree" -name 'build*' -path "$tree/build*" | grep -q . || fail "the tarball holds a build folder"
# git is kept out of reach: the build must not need it.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "git is not here" >&2\nexit 127\n' >"$work/bin/git"
chmod +x "$work/bin/git"
(cd "$tree" && PATH=$work/bin:$PATH GIT_CEILING_DIRECTORIES=$work &&
   export PATH GIT_CEILING_DIRECTORIES &&
   folder=$(bash tools/configure.sh play | tail -n 1) &&
   cmake --build "$folder" -j2 --target vexmarch) >"$work/build.log" 2>&1 ||
  fail "the player's build failed: $(tail -n 30 "$work/build.log")"
grep -q "git is not here" "$work/build.log" && fail "the build called git"
said=$("$tree/build/vexmarch" --version)
[[ $said == "vexmarch $version" ]] || fail "the game built from the tarball says '$said'"
echo "tarball: builds without git into a game that says '$said'"
