#!/usr/bin/env bash
# usage: tools/configure.sh play|test|sanitize|fuzz
# Configures the build folder of one kind of build, naming every option the scripts
# rely on, so that whatever configured the folder before (the other script, a build
# by hand, an interrupted run) does not carry over. A folder whose cache cannot be
# reused (another generator, a broken earlier configure) is configured afresh.
# Prints the build folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-}
compilers=()
case "$kind" in
  play)
    folder=build
    options=(-DCMAKE_BUILD_TYPE=Release -DVEXMARCH_TESTS=OFF -DVEXMARCH_BENCHMARKS=OFF
             -DVEXMARCH_SANITIZE=OFF -DVEXMARCH_FUZZ=OFF -DVEXMARCH_HARDEN=ON) ;;
  test)
    folder=build
    options=(-DCMAKE_BUILD_TYPE=Release -DVEXMARCH_TESTS=ON -DVEXMARCH_BENCHMARKS=ON
             -DVEXMARCH_SANITIZE=OFF -DVEXMARCH_FUZZ=OFF -DVEXMARCH_HARDEN=ON) ;;
  sanitize)
    folder=build-sanitize
    options=(-DCMAKE_BUILD_TYPE=Debug -DVEXMARCH_TESTS=ON -DVEXMARCH_BENCHMARKS=OFF
             -DVEXMARCH_SANITIZE=ON -DVEXMARCH_FUZZ=OFF -DVEXMARCH_HARDEN=OFF) ;;
  fuzz)
    folder=build-fuzz
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    options=(-DCMAKE_BUILD_TYPE=Debug -DVEXMARCH_TESTS=OFF -DVEXMARCH_BENCHMARKS=OFF
             -DVEXMARCH_SANITIZE=OFF -DVEXMARCH_FUZZ=ON -DVEXMARCH_HARDEN=OFF) ;;
  *)
    echo "usage: $0 play|test|sanitize|fuzz" >&2
    exit 2 ;;
esac

configure() { cmake -S . -B "$folder" "${compilers[@]}" "${options[@]}"; }

# A cache made with other compilers is not reused: CMake would keep them.
if [[ ${#compilers[@]} -eq 0 && -f "$folder/CMakeCache.txt" ]] &&
   grep -q '^CMAKE_CXX_COMPILER:.*clang' "$folder/CMakeCache.txt"; then
  rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles"
fi
if ! configure; then
  echo "configure: $folder could not be reused; configuring it afresh" >&2
  rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles"
  configure
fi
echo "$folder"
