#!/usr/bin/env bash
# usage: classic_journey.sh GAME OUTPUT_FOLDER
# --classic shows the bare frames and is remembered: a run with it pauses to the tally
# alone and ends its game without a word; the next run without options is classic still;
# --no-classic brings the words back, and that is remembered too.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
E2E_OUT=$2
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool import convert

start_display
install_fake_opener
export SDL_AUDIODRIVER=dummy
settings="$XDG_CONFIG_HOME/vexmarch/display"

# One game to its pause and its end; $1 names the screenshots.
pause_and_end() {
  wait_for_window
  wait_for_screen 5 "$1_title" region_drawn 560 400 80 80  # the book
  click 400 150
  wait_for_screen 10 "$1_field" region_drawn 12 444 614 2
  press_key Escape
  wait_for_screen 5 "$1_paused" tally_screen
  press_key q
  wait_for_screen 5 "$1_over" tally_screen
  click 320 240
  wait_for_screen 5 "$1_title_again" region_drawn 560 400 80 80
  click 50 400  # the exit area
  expect_game_exits_with 0 5
}

bare() {
  expect_drawn "$1" 0 0 32 32 "the tally's invader"
  expect_black "$1" 32 0 608 480 "everything but the tally's invader"
  expect_black "$1" 0 32 32 448 "everything but the tally's invader"
}

start_game "$game" --classic
pause_and_end classic
bare classic_paused
bare classic_over
expect_black classic_field 540 0 80 12 "the lives figure's place"
grep -qx 'classic=yes' "$settings" || fail "--classic was not remembered: $(cat "$settings")"

start_game "$game"
pause_and_end remembered
bare remembered_paused

start_game "$game" --no-classic
pause_and_end words
expect_drawn words_paused 250 180 140 32 "the word PAUSED"
expect_drawn words_field 540 0 80 12 "the lives figure"
grep -qx 'classic=no' "$settings" || fail "--no-classic was not remembered: $(cat "$settings")"
echo "e2e: --classic shows the bare frames, is remembered, and --no-classic undoes it"
