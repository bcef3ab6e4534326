#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game
# ("opengl" selects the OpenGL renderer).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXMARCH_TESTS=OFF -DVEXMARCH_BENCHMARKS=OFF
cmake --build build -j"$(nproc)"
exec build/vexmarch "$@"
