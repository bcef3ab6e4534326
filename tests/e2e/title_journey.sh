#!/usr/bin/env bash
# usage: title_journey.sh GAME RENDERER OUTPUT_FOLDER
# The title screen on the given renderer (software or opengl): its pictures show, the
# book opens the instructions, the exit picture ends the game with code 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
renderer=$2
E2E_OUT=$3
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool import convert

start_display
install_fake_opener
start_game_on "$renderer" "$game"
wait_for_window
screenshot title
expect_not_black title 100 100  # the moon
expect_not_black title 600 440  # the book
click 600 440
expect_document_opened
click 50 400
expect_game_exits_with 0 5
[[ "$renderer" == opengl ]] || expect_no_complaints
echo "e2e: title journey on the $renderer renderer passed"
