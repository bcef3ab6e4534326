#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, the presets of CMakePresets.json
# in order: test (the release build with the real-window journeys, the browser's and
# Windows' builds checked against it, and the release files made twice, in two
# clones), sanitize (the same tests under address and undefined-behaviour sanitizers,
# and the check that the two builds play alike), and fuzz (short runs of the file
# decoders). A label whose tools cannot be had is one skipped test that names them; a
# preset that finds no tests fails.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --test
jobs=$(nproc)

# tools/configure.sh configures a folder afresh when its cache cannot be reused.
for preset in test sanitize; do
  tools/configure.sh $preset
  cmake --build --preset $preset -j"$jobs"
  ctest --preset $preset -j"$jobs"
done

if tools/setup.sh --has-fuzzer; then
  tools/configure.sh fuzz
  cmake --build --preset fuzz -j"$jobs"
  ctest --preset fuzz
else
  echo "fuzzing: skipped, clang with its libFuzzer runtime is not available here"
fi
