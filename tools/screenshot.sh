#!/usr/bin/env bash
# usage: tools/screenshot.sh [BUILD_FOLDER]
# Plays the real game in a virtual X display into a busy wave, as a player would with
# the mouse and keys, and saves the liveliest of a few frames as docs/screenshot.png,
# the README's picture. Uses the game in BUILD_FOLDER (build unless given), building it
# first when it is missing. Needs Xvfb, xdotool and ImageMagick (tools/setup.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
folder=${1:-build}
if [[ ! -x "$folder/vexmarch" ]]; then
  folder=$(tools/configure.sh play | tail -n 1)
  cmake --build "$folder" -j"$(nproc)" --target vexmarch
fi
game=$(cd "$folder" && pwd)/vexmarch

E2E_OUT=$(mktemp -d)
source tests/e2e/lib.sh
require_tools Xvfb xdotool import convert
start_display
trap 'cleanup; rm -rf "$E2E_OUT"' EXIT  # after start_display, which sets its own
SDL_AUDIODRIVER=dummy start_game "$game"
wait_for_window
click 400 150  # the play area
wait_for_screen 10 field region_drawn 12 444 614 2

# 15 to spend: three gun towers and a mine, spread along the cells.
click 31 464
for x in 130 290 450; do click "$x" 300; done
click 290 300 3
click 81 464
click 210 300
click 210 300 3

# Double speed while the waves come, each bonus spent on a gun tower on a free cell
# (a click that cannot pay buys nothing).
for x in 176 336 400 80 496; do
  xdotool keydown space sleep 3 keyup space
  click 31 464
  click "$x" 300
  click "$x" 300 3
done

# The liveliest frame of the next waves: the one with the most lit pixels above the bar,
# where the invaders and the shots are, taken as soon as a full formation is on the field
# (a fiftieth of the field lit), with double speed between the frames.
best=""
bestLit=0
for shot in $(seq 40); do
  screenshot "shot$shot"
  lit=$(convert "$E2E_OUT/shot$shot.png" -crop 600x440+16+0 -colorspace gray -threshold 5% \
    -format '%[fx:mean]' info:)
  if awk -v a="$lit" -v b="$bestLit" 'BEGIN { exit !(a > b) }'; then
    best=$shot
    bestLit=$lit
  fi
  awk -v a="$lit" 'BEGIN { exit !(a > 1 / 50) }' && break
  xdotool keydown space sleep 0.5 keyup space
done
[[ -n "$best" ]] || fail "every frame was black"
mkdir -p "$root/docs"
convert "$E2E_OUT/shot$best.png" -strip "$root/docs/screenshot.png"
echo "screenshot: docs/screenshot.png"
