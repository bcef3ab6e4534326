#!/usr/bin/env bash
# usage: machine_check.sh SOURCE_TREE RELEASE_FOLDER WORK_FOLDER [PATH...]
# Every release file unpacked (the package's files and control, both zips, the tarball,
# and the gzip files inside them) and searched for what names the machine that made it:
# the PATHs given (the source tree, the build and the clones' folders), the libraries'
# cache, $HOME, and the user's and the host's names. A name shorter than five characters
# (root, a host called vm) turns up by chance in any program's bytes, so it is left to
# same_bytes.sh, whose second clone runs under a host and home of its own. The tarball is
# the committed source: a string that its file holds in the commit too is the source's
# own word, not a leak.
set -euo pipefail
source_tree=$1
files=$2
work=$3
shift 3
fail() {
  echo "machine: $*" >&2
  exit 1
}
strings=("$@" "${XDG_CACHE_HOME:-$HOME/.cache}/vexmarch" "$HOME")
for name in "$(id -un)" "$(hostname)"; do
  [[ ${#name} -lt 5 ]] || strings+=("$name")
done

rm -rf "$work"
mkdir -p "$work"
version=$(sed -n 's/^project(vexmarch VERSION \([^ )]*\).*/\1/p' "$source_tree/CMakeLists.txt")
tarball=vexmarch-$version.tar.gz
for file in "$files"/*; do
  into=$work/${file##*/}
  mkdir "$into"
  case $file in
    *.deb) dpkg-deb -x "$file" "$into/data" && dpkg-deb -e "$file" "$into/control" ;;
    *.zip) unzip -q "$file" -d "$into" ;;
    *.tar.gz) tar -xzf "$file" -C "$into" ;;
    *) cp "$file" "$into/" ;;
  esac || fail "${file##*/} does not unpack"
done
[[ -d $work/$tarball ]] || fail "no $tarball in the release"
find "$work" -type f -name '*.gz' ! -path "$work/$tarball/*" -exec gzip -dkf {} + ||
  fail "a gzip file inside the release does not unpack"

found=0
for string in "${strings[@]}"; do
  [[ -n $string ]] || continue
  while IFS= read -r -d '' hit; do
    inside=${hit#"$work"/}
    if [[ $inside == "$tarball"/* ]]; then
      committed=${inside#"$tarball"/*/}
      git -C "$source_tree" show "HEAD:$committed" 2>/dev/null | grep -qF -- "$string" && continue
    fi
    echo "machine: ${inside%%/*} holds \"$string\" in ${inside#*/}" >&2
    found=1
  done < <(grep -rlZF -- "$string" "$work" || true)
done
[[ $found -eq 0 ]] || fail "the release names the machine that made it"
echo "machine: no release file names $(printf '"%s" ' "${strings[@]}")"
