#!/usr/bin/env bash
# usage: no_display.sh GAME OUTPUT_FOLDER
# Without any display the game must not run unseen: one message of its own, a failing code.
set -euo pipefail

game=$1
out=$2
mkdir -p "$out"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$game" >"$out/stdout.log" \
  2>"$out/stderr.log" || code=$?
if [[ "$code" == 0 || "$code" == 124 ]]; then
  echo "e2e: without a display the game ended with code $code" >&2
  exit 1
fi
# Libraries may add lines of their own; the game itself says one thing.
ownLines=$(grep -c '^vexmarch: ' "$out/stderr.log" || true)
if [[ "$ownLines" != 1 ]] || ! grep -q '^vexmarch: .*display' "$out/stderr.log"; then
  echo "e2e: expected one message about the display, got:" >&2
  cat "$out/stderr.log" >&2
  exit 1
fi
echo "e2e: without a display the game refused with code $code"
