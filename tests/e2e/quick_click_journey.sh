#!/usr/bin/env bash
# usage: quick_click_journey.sh GAME OUTPUT_FOLDER
# Clicks and key taps as quick as a touchpad's, pressed and let go within one frame: a
# click on the play area starts a game, Escape pauses and resumes it, Q ends it, a click
# on the game-over screen (which the pause screen would ignore) brings the title back
# and a click on the exit ends the game.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
E2E_OUT=$2
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool import convert

# quick_click X Y: press and release with nothing in between.
quick_click() {
  xdotool mousemove --window "$E2E_WINDOW" "$1" "$2" mousemove_relative 1 0 sleep 0.1 \
    mousedown 1 mouseup 1
}

# The field's build bar where the title shows its exit picture, and above the bar the
# black where the exit picture is.
field_shown() { region_drawn "$1" 15 448 32 32 && region_black "$1" 20 320 140 90; }
title_shown() { region_drawn "$1" 20 320 140 90; }

start_display
start_game_on software "$game"
wait_for_window
quick_click 400 150
wait_for_screen 5 field field_shown || fail "a quick click did not start a game"
xdotool key Escape
wait_for_screen 5 paused tally_screen || fail "a quick Escape did not pause"
xdotool key Escape
wait_for_screen 5 resumed field_shown || fail "a quick Escape did not resume"
xdotool key q
wait_for_screen 5 over tally_screen || fail "a quick Q did not end the game"
quick_click 400 150
wait_for_screen 5 title title_shown || fail "a quick click did not leave the game-over screen"
quick_click 50 400
expect_game_exits_with 0 5
expect_no_complaints
echo "e2e: quick clicks and key taps all reached the game"
