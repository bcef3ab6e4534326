#!/usr/bin/env bash
# usage: record_journey.sh GAME OUTPUT_FOLDER SIM
# Recordings that lose their end. First the recording's file may grow to only 1 KiB, as
# on a full disk: the game says so in one line while it plays on, and the recording
# keeps whole frames only. Then the window is destroyed under the game. Each recording
# replays in vexmarch-sim as far as it got, and the runner says it was cut short.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
E2E_OUT=$2
sim=$3
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool import convert

# expect_cut_replay RECORDING: replays to the script's end and says it was cut short.
expect_cut_replay() {
  [[ -s "$1" && "$(tail -c1 "$1" | od -An -c | tr -d ' ')" == '\n' ]] ||
    fail "$1 does not end with a whole line"
  "$sim" "$1" >"$1.jsonl" 2>"$1.err" || fail "vexmarch-sim could not replay $1: $(cat "$1.err")"
  grep -q 'the recording was cut short' "$1.err" || fail "the replay of $1 did not say it was cut short"
  grep -q '"reason":"script"' <<<"$(tail -n1 "$1.jsonl")" || fail "the replay of $1 ended $(tail -n1 "$1.jsonl")"
}

start_display
export VEXMARCH_RECORD="$E2E_OUT/full.rec"
rm -f "$VEXMARCH_RECORD"
# A file larger than the limit fails to grow with EFBIG instead of a signal.
(trap '' XFSZ; ulimit -f 1; SDL_AUDIODRIVER=dummy exec "$game") >"$E2E_OUT/game.log" 2>&1 &
E2E_GAME_PID=$!
wait_for_window
for i in $(seq 1 100); do
  xdotool mousemove --window "$E2E_WINDOW" $((10 + i * 5)) $((100 + i % 7)) sleep 0.05
done
lines=$(grep -c 'the input recording .* stops after' "$E2E_OUT/game.log" || true)
[[ "$lines" == 1 ]] || fail "the game said $lines times that the recording stopped, not once"
kill -0 "$E2E_GAME_PID" 2>/dev/null || fail "the game ended when its recording failed"
click 50 400
expect_game_exits_with 0 5
(($(wc -l <"$E2E_OUT/game.log") == 1)) || fail "the game said more than the one line"
expect_cut_replay "$VEXMARCH_RECORD"

export VEXMARCH_RECORD="$E2E_OUT/closed.rec"
rm -f "$VEXMARCH_RECORD"
start_game_on software "$game"
wait_for_window
click 400 150
wait_for_screen 10 field region_drawn 12 444 614 2
xdotool windowclose "$E2E_WINDOW"
wait_until 5 game_ended || fail "the game still runs 5 s after its window was destroyed"
E2E_GAME_PID=""
expect_cut_replay "$VEXMARCH_RECORD"
echo "e2e: recordings cut short kept whole lines and replayed as far as they got"
