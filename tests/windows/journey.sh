#!/usr/bin/env bash
# usage: tests/windows/journey.sh ZIP NATIVE_BUILD RENDERER OUTPUT_FOLDER
# The Windows game as a player gets it, under wine in a virtual X display, on the given
# renderer (software or opengl): unpacked from its zip into a folder whose name has
# letters beyond ASCII, its title equals the native game's to the pixel and carries the
# game's icon, the book hands the guide to the system's browser, a click on the play
# area starts a game whose sounds are heard over the music, Q ends it, the door ends the
# program with code 0. Its recording replays through the native runner to the same end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"

zip=$(realpath "$1")
nativeBuild=$(realpath "$2")
renderer=$3
E2E_OUT=$4
mkdir -p "$E2E_OUT"
E2E_OUT=$(realpath "$E2E_OUT")
WINDOWS_BUILD=$(dirname "$zip")
source "$here/wine.sh"
require_tools Xvfb xdotool xprop import convert compare unzip
have_wine || { echo "e2e: wine is not installed, skipping" >&2; exit 77; }
prepare_prefix || fail "no wine prefix could be made"
stop_wine

folder="$E2E_OUT/Spiele für Zoë"
rm -rf "$folder"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
exe=$(echo "$folder"/vexmarch-*/vexmarch.exe)
[[ -f "$exe" ]] || fail "the zip holds no vexmarch-*/vexmarch.exe"
# The game as the journey's steps start it.
game="$E2E_OUT/vexmarch-under-wine"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$WINE" "$exe" >"$game"
chmod +x "$game"

start_display
install_fake_opener

# The native game's title, the reference.
start_game_on "$renderer" "$nativeBuild/vexmarch"
wait_for_window
screenshot native_title
click 50 400  # the exit area
expect_game_exits_with 0 5

# Started by wine as by a double-click; wine's own browser launcher hands documents on
# to xdg-open, the fake one here.
export VEXMARCH_RECORD="$E2E_OUT/wine.rec"
rm -f "$VEXMARCH_RECORD"
# The software run mixes its sound into a file through SDL's disk driver; the OpenGL run
# is silent, as natively.
sound="$E2E_OUT/sound.raw"
rm -f "$sound"
if [[ "$renderer" == opengl ]]; then
  start_game "$game" opengl
else
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound" start_game "$game"
fi
wait_for_window
screenshot title
pixels=$(compare -metric AE "$E2E_OUT/native_title.png" "$E2E_OUT/title.png" null: 2>&1 || true)
[[ "$pixels" == 0 ]] || fail "the title under wine differs from the native one in $pixels pixels"
xprop -id "$E2E_WINDOW" _NET_WM_ICON >"$E2E_OUT/icon.txt" || fail "xprop could not read the window"
# wine hands the window's icon to X at the sizes Windows would show.
grep -q 'Icon (32 x 32)' "$E2E_OUT/icon.txt" || fail "the window has no icon"

click 600 440  # the book
wait_until 10 test -s "$E2E_OUT/opened.txt" || fail "no document was handed to the browser"
grep -q 'docs/instructions.html' "$E2E_OUT/opened.txt" ||
  fail "the browser was asked to open '$(tail -n1 "$E2E_OUT/opened.txt")'"

click 400 150  # the play area
wait_for_screen 10 field region_drawn 12 444 614 2 || fail "a click on the play area started no game"
click 31 464     # the GunTower's build button, a sound
click 290 200 3  # a right click cancels it, another
# Without a window manager wine takes the keyboard only when given the focus.
xdotool windowfocus --sync "$E2E_WINDOW" || fail "the window could not take the focus"
press_key q
wait_for_screen 5 over tally_screen || fail "Q did not end the game"
click 320 240  # closes the game-over screen
wait_for_screen 5 title_again region_drawn 560 400 80 80 || fail "the title did not come back"
click 50 400
expect_game_exits_with 0 10
if [[ "$renderer" != opengl ]]; then
  expect_no_complaints
  [[ -s "$sound" ]] || fail "SDL's disk driver wrote no sound"
  # The music through most of it (on the title, in play, after), the effects over it, and
  # never a sample at full scale.
  "$nativeBuild/vexmarch-sound-check" music "$sound" >"$E2E_OUT/sound.txt" 2>&1 ||
    fail "the sound under wine: $(cat "$E2E_OUT/sound.txt")"
  cat "$E2E_OUT/sound.txt"
fi

presented=$(sed -n 's/^# presented \([0-9]*\) frames$/\1/p' "$VEXMARCH_RECORD")
[[ -n "$presented" ]] || fail "the recording does not end with the frame count"
"$nativeBuild/vexmarch-sim" "$VEXMARCH_RECORD" >"$E2E_OUT/replay.jsonl" 2>"$E2E_OUT/replay.err" ||
  fail "vexmarch-sim failed on the recording: $(cat "$E2E_OUT/replay.err")"
expected="{\"end\":{\"frame\":$presented,"
[[ "$(tail -n1 "$E2E_OUT/replay.jsonl")" == "$expected"* ]] ||
  fail "the replay ended with $(tail -n1 "$E2E_OUT/replay.jsonl"), not at frame $presented"
echo "e2e: the game under wine on the $renderer renderer passed and replayed natively"
