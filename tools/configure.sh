#!/usr/bin/env bash
# usage: tools/configure.sh play|test|sanitize|fuzz
# Configures the build folder of one kind of build from its preset in CMakePresets.json
# (which names every option the scripts rely on, so that whatever configured the folder
# before does not carry over). What a preset cannot do stays here: a folder whose cache
# cannot be reused (another generator, other compilers, a broken earlier configure) is
# configured afresh. Prints the build folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-}
case "$kind" in
  play|test) folder=build ;;
  sanitize) folder=build-sanitize ;;
  fuzz) folder=build-fuzz ;;
  *)
    echo "usage: $0 play|test|sanitize|fuzz" >&2
    exit 2 ;;
esac

configure() { cmake --preset "$kind"; }

# A cache made with other compilers is not reused: CMake would keep them.
if [[ $kind != fuzz && -f "$folder/CMakeCache.txt" ]] &&
   grep -q '^CMAKE_CXX_COMPILER:.*clang' "$folder/CMakeCache.txt"; then
  rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles"
fi
if ! configure; then
  echo "configure: $folder could not be reused; configuring it afresh" >&2
  rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles"
  configure
fi
echo "$folder"
