#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build with the
# real-window tests, the same tests under address and undefined-behaviour
# sanitizers, and short fuzz runs of the file decoders.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVEXMARCH_SANITIZE=ON \
      -DVEXMARCH_BENCHMARKS=OFF
cmake --build build-sanitize -j"$jobs"
# The real-window journeys run in the release build only: the system's X and D-Bus
# libraries are not built for the sanitizers.
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE e2e

if [[ -f fuzz/CMakeLists.txt ]]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DVEXMARCH_FUZZ=ON \
        -DVEXMARCH_BENCHMARKS=OFF
  cmake --build build-fuzz -j"$jobs" --target fuzz_png fuzz_wav fuzz_script
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
fi

tools/determinism.sh build build-sanitize
