#!/usr/bin/env bash
# usage: record_journey.sh GAME OUTPUT_FOLDER SIM
# Files that cannot be written. First the recording's file may grow to only 1 KiB
# (`ulimit -f`), as on a full disk: the game says so in one line while it plays on, and
# the recording keeps whole frames only. Then the window is destroyed under the game.
# Each recording replays in vexmarch-sim as far as it got, and the runner says it was
# cut short. Last, no file may grow at all: a finished game and a new display choice
# are each not written, said in one line, and the old record stays byte for byte.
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

E2E_SCREEN=1920x1080x24 start_display  # room for a window at 2x
export VEXMARCH_RECORD="$E2E_OUT/full.rec"
rm -f "$VEXMARCH_RECORD"
(ulimit -f 1; SDL_AUDIODRIVER=dummy exec "$game") >"$E2E_OUT/game.log" 2>&1 &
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

unset VEXMARCH_RECORD
record="$E2E_OUT/data/vexmarch/best-waves.txt"
mkdir -p "$(dirname "$record")"
for i in $(seq 1 3000); do echo "2026-01-02 $((5 + i % 40))"; done >"$record"
cp "$record" "$E2E_OUT/record.before"
rm -f "$E2E_OUT/game.log"
# The log is written by a process of its own, beyond the limit.
(ulimit -f 0; XDG_DATA_HOME="$E2E_OUT/data" SDL_AUDIODRIVER=dummy exec "$game" --scale 2) \
  > >(cat >"$E2E_OUT/game.log") 2>&1 &
E2E_GAME_PID=$!
wait_for_window 2
click 400 150
wait_for_screen 10 limited_field region_drawn 12 444 614 2
press_key q
wait_for_screen 5 limited_over tally_screen
click 320 240  # closes the game-over screen
wait_for_screen 5 limited_title region_drawn 560 400 80 80
click 50 400
expect_game_exits_with 0 5
said_two_lines() { (($(wc -l <"$E2E_OUT/game.log") >= 2)); }
wait_until 2 said_two_lines || true
cmp -s "$record" "$E2E_OUT/record.before" || fail "the record changed under the file-size limit"
grep -q "is not recorded, .* stays as it was: .*too large" "$E2E_OUT/game.log" ||
  fail "the game did not say the record was not written: $(cat "$E2E_OUT/game.log")"
grep -q "cannot remember the display choice" "$E2E_OUT/game.log" ||
  fail "the game did not say the display choice was not written: $(cat "$E2E_OUT/game.log")"
(($(wc -l <"$E2E_OUT/game.log") == 2)) || fail "the game said more than two lines: $(cat "$E2E_OUT/game.log")"
left=$(find "$E2E_OUT/data" "$XDG_CONFIG_HOME" -name '*.new-??????' 2>/dev/null)
[[ -z "$left" ]] || fail "temporary files were left: $left"
echo "e2e: recordings cut short kept whole lines and replayed as far as they got; files past the limit were left as they were"
