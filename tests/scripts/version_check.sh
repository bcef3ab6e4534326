#!/usr/bin/env bash
# usage: version_check.sh SOURCE_TREE VERSION PROGRAM WORK_FOLDER
# The version is written once, in CMakeLists.txt's project(), and reaches the program's
# --version and the package's and zips' names from there; the changelog, the metainfo's
# newest release and the man page are written by hand and must name the same version
# (and the changelog and the metainfo the same day). The check runs on the real tree,
# then on copies with one place changed at a time, each of which it must reject.
set -euo pipefail
source_tree=$1
version=$2
program=$3
work=$4
rm -rf "$work"
mkdir -p "$work"

# agree TREE VERSION PROGRAM: says what disagrees, and fails, or prints nothing.
agree() {
  local tree=$1 want=$2 run=$3 got
  local dist=$tree/dist
  got=$(sed -n 's/^project(vexmarch VERSION \([^ )]*\).*/\1/p' "$tree/CMakeLists.txt")
  [[ $got == "$want" ]] || { echo "project() names '$got'"; return 1; }
  got=$("$run" --version)
  [[ $got == "vexmarch $want" ]] || { echo "--version prints '$got'"; return 1; }
  got=$(sed -n '1s/^vexmarch (\([^)]*\)).*/\1/p' "$dist/changelog")
  [[ $got == "$want" ]] || { echo "the changelog's newest entry is '$got'"; return 1; }
  # The metainfo lists its releases newest first.
  got=$(grep -o '<release version="[^"]*"' "$dist/org.vexmarch.Vexmarch.metainfo.xml" | head -n 1 |
        sed 's/.*version="//; s/"$//')
  [[ $got == "$want" ]] || { echo "the metainfo's newest release is '$got'"; return 1; }
  local day stamp
  day=$(grep -o '<release version="[^"]*" date="[^"]*"' "$dist/org.vexmarch.Vexmarch.metainfo.xml" |
        head -n 1 | sed 's/.*date="//; s/"$//')
  stamp=$(sed -n 's/^ -- .*>  //p' "$dist/changelog" | head -n 1)
  [[ $(date -u -d "$stamp" +%F) == "$day" ]] ||
    { echo "the metainfo's release is dated $day, the changelog's entry '$stamp'"; return 1; }
  got=$(sed -n '1s/^\.TH VEXMARCH 6 "[^"]*" "Vexmarch \([^"]*\)".*/\1/p' "$dist/vexmarch.6")
  [[ $got == "$want" ]] || { echo "the man page names '$got'"; return 1; }
}

if ! reason=$(agree "$source_tree" "$version" "$program"); then
  echo "version: $reason, not $version" >&2
  exit 1
fi

# Each case changes one place in a copy of the files and expects the check to say so.
cat >"$work/other-version" <<EOF
#!/bin/sh
echo "vexmarch 0.9"
EOF
chmod +x "$work/other-version"
cases=(
  "CMakeLists.txt|s/^project(vexmarch VERSION [^ )]*/project(vexmarch VERSION 9.9/|project()"
  "dist/changelog|1s/([^)]*)/(9.9)/|the changelog"
  "dist/org.vexmarch.Vexmarch.metainfo.xml|0,/<release version=\"[^\"]*\"/s//<release version=\"9.9\"/|the metainfo"
  "dist/org.vexmarch.Vexmarch.metainfo.xml|0,/date=\"[0-9-]*\"/s//date=\"1999-01-01\"/|the metainfo's date"
  "dist/vexmarch.6|1s/\"Vexmarch [^\"]*\"/\"Vexmarch 9.9\"/|the man page"
  "--version||the program"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file edit what <<<"$entry"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/dist"
  cp "$source_tree/CMakeLists.txt" "$tree/"
  cp "$source_tree"/dist/{changelog,org.vexmarch.Vexmarch.metainfo.xml,vexmarch.6} "$tree/dist/"
  run=$program
  if [[ $file == --version ]]; then
    run=$work/other-version
  else
    sed -i "$edit" "$tree/$file"
    ! cmp -s "$source_tree/$file" "$tree/$file" || { echo "version: the case '$what' changed nothing" >&2; exit 1; }
  fi
  if reason=$(agree "$tree" "$version" "$run"); then
    echo "version: a different version in $what went unnoticed" >&2
    exit 1
  fi
done
echo "version: $version everywhere; a different one in any place is caught"
