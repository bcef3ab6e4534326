#!/usr/bin/env bash
# usage: tests/windows/files_journey.sh ZIP OUTPUT_FOLDER
# The player's files of the Windows game under wine, in %APPDATA%\Vexmarch: a display
# choice and a finished game are written on one run and found on the next; the next
# run's choice and game replace them (a second save over the first), nothing is left
# beside them, and --scores lists both games. A garbled record is then kept aside.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"

zip=$(realpath "$1")
E2E_OUT=$2
mkdir -p "$E2E_OUT"
E2E_OUT=$(realpath "$E2E_OUT")
WINDOWS_BUILD=$(dirname "$zip")
source "$here/wine.sh"
require_tools Xvfb xdotool import convert unzip
have_wine || { echo "e2e: wine is not installed, skipping" >&2; exit 77; }
prepare_prefix || fail "no wine prefix could be made"
stop_wine

rm -rf "$E2E_OUT/game"
unzip -q "$zip" -d "$E2E_OUT/game"
exe=$(echo "$E2E_OUT"/game/vexmarch-*/vexmarch.exe)
game="$E2E_OUT/vexmarch-under-wine"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$WINE" "$exe" >"$game"
chmod +x "$game"
files="$(appdata)/Vexmarch"
rm -rf "$files"

E2E_SCREEN=1920x1080x24 start_display
install_fake_opener
export SDL_AUDIODRIVER=dummy

# play_one_game: from the title a game ended at once with Q, back to the title, out.
# Without a window manager wine takes the keyboard only when given the focus.
play_one_game() {
  click 400 150
  wait_for_screen 10 field region_drawn 12 444 614 2 || fail "a click on the play area started no game"
  xdotool windowfocus --sync "$E2E_WINDOW" || fail "the window could not take the focus"
  press_key q
  wait_for_screen 5 over tally_screen || fail "Q did not end the game"
  click 320 240
  wait_for_screen 5 title_again region_drawn 560 400 80 80 || fail "the title did not come back"
  click 50 400
  expect_game_exits_with 0 10
}

settings_say() { grep -qx "scale=$1" "$files/display" 2>/dev/null; }

start_game "$game" --scale 2
wait_for_window 2
click 50 400
expect_game_exits_with 0 10
settings_say 2 || fail "the display choice was not written: $(cat "$files/display" 2>&1)"

# The second run opens at the remembered scale and records its game.
start_game "$game"
wait_for_window 2
play_one_game
[[ $(grep -c '^[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] ' "$files/best-waves.txt") == 1 ]] ||
  fail "the first game is not on the record: $(cat "$files/best-waves.txt" 2>&1)"

# The third run's choice and game replace what the earlier runs wrote.
start_game "$game" --scale 1
wait_for_window 1
play_one_game
settings_say 1 || fail "the second display choice did not replace the first: $(cat "$files/display")"
[[ $(grep -c '^[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] ' "$files/best-waves.txt") == 2 ]] ||
  fail "the second game did not join the first: $(cat "$files/best-waves.txt")"
expect_no_complaints
left=$(cd "$files" && ls | grep -v -x -e display -e best-waves.txt -e '.*\.lock' || true)
[[ -z "$left" ]] || fail "files were left beside the player's own: $left"

"$game" --scores >"$E2E_OUT/scores.txt" 2>"$E2E_OUT/scores.err" || fail "--scores failed"
grep -q '^ 2\. ' "$E2E_OUT/scores.txt" || fail "--scores lists $(cat "$E2E_OUT/scores.txt")"

# A garbled record is kept aside byte for byte, never emptied, and a new one begins.
printf 'not a record\r\n\0\xff\n' >"$E2E_OUT/garbled"
cp "$E2E_OUT/garbled" "$files/best-waves.txt"
start_game "$game"
wait_for_window 1
play_one_game
cmp -s "$E2E_OUT/garbled" "$files/best-waves.txt.garbled" ||
  fail "the garbled record was not kept aside as it was"
[[ $(grep -c '^[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] ' "$files/best-waves.txt") == 1 ]] ||
  fail "no new record began: $(cat "$files/best-waves.txt")"
echo "e2e: the Windows game kept its display choice and record across runs and saves"
