#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game
# ("opengl" selects the OpenGL renderer).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
folder=$(tools/configure.sh play | tail -n 1)
cmake --build "$folder" -j"$(nproc)" --target vexmarch
exec "$folder/vexmarch" "$@"
