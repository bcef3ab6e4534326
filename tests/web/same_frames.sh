#!/usr/bin/env bash
# usage: tests/web/same_frames.sh NATIVE_BUILD OUT_DIR
# The page draws the native game's pixels: the full-wave harness, stopped after 100
# frames and drawing the same frame again, on the native software renderer in a virtual
# display and in the page (tests/web/frame.mjs); the two frames must match pixel for
# pixel. NATIVE_BUILD is a build with the tests (vexmarch-measure-wave).
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 NATIVE_BUILD OUT_DIR" >&2
  exit 2
fi
here=$(dirname "$0")
source "$here/../e2e/lib.sh"
E2E_OUT=$2
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool import compare

start_display
SDL_AUDIODRIVER=dummy start_game "$1/vexmarch-measure-wave" 400 100
wait_for_window
sleep 6  # well past the 100th frame at the 30 cap
screenshot native
kill "$E2E_GAME_PID"
wait "$E2E_GAME_PID" 2>/dev/null || true
E2E_GAME_PID=""

node "$here/frame.mjs" "$E2E_OUT/page.ppm"
differing=$(compare -metric AE "$E2E_OUT/native.png" "$E2E_OUT/page.ppm" "$E2E_OUT/difference.png" 2>&1) ||
  true
[[ "$differing" == 0 ]] ||
  fail "the page's frame differs from the native one in $differing pixels ($E2E_OUT/difference.png)"
echo "The page's frozen full-wave frame equals the native one"
