#!/usr/bin/env bash
# usage: quit_journey.sh GAME OUTPUT_FOLDER SIM
# A recorded game left by the system's quit request while paused: the game ends with
# code 0 and its recording ends in `quit`; replayed, the runner ends on that quit at the
# same frame count, the frames still shown after the request (pause, then title) included.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
E2E_OUT=$2
sim=$3
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool import convert

start_display
install_fake_opener
export VEXMARCH_RECORD="$E2E_OUT/quit.rec"
rm -f "$VEXMARCH_RECORD"
start_game_on software "$game"
wait_for_window
click 400 150
wait_for_screen 10 field region_drawn 12 444 614 2
press_key Escape
wait_for_screen 5 paused tally_screen
kill -TERM "$E2E_GAME_PID"  # SDL hands it to the game as the window's quit request
expect_game_exits_with 0 5

presented=$(sed -n 's/^# presented \([0-9]*\) frames$/\1/p' "$VEXMARCH_RECORD")
[[ -n "$presented" ]] || fail "the recording does not end with the frame count"
[[ "$(tail -n2 "$VEXMARCH_RECORD" | head -n1)" == quit ]] || fail "the recording does not end in quit"
"$sim" "$VEXMARCH_RECORD" >"$E2E_OUT/replay.jsonl" 2>"$E2E_OUT/replay.err" ||
  fail "vexmarch-sim failed on the recording: $(cat "$E2E_OUT/replay.err")"
expected="{\"end\":{\"frame\":$presented,\"reason\":\"quit\"}}"
[[ "$(tail -n1 "$E2E_OUT/replay.jsonl")" == "$expected" ]] ||
  fail "the replay ended with $(tail -n1 "$E2E_OUT/replay.jsonl"), not $expected"
echo "e2e: the quit request was recorded and replayed to the same $presented frames"
