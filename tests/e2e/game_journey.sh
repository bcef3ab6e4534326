#!/usr/bin/env bash
# usage: game_journey.sh GAME RENDERER OUTPUT_FOLDER SIM REPLAY_CHECK
# A whole session on the given renderer (software or opengl), played as a player would
# and recorded: a game from the title, the first wave, a GunTower bought and placed,
# pause and resume, Q to the game-over screen (recorded as a finished game), back to the
# title and out by its exit.
# The recording then replays through vexmarch-sim, which must reach the same state at
# the same frames.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
renderer=$2
E2E_OUT=$3
sim=$4
replayCheck=$5
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool import convert compare

cell=272          # the cell under x 290
towerButtonX=31   # the GunTower's build button: x 15..47, y 448..480
towerButtonY=464

start_display
install_fake_opener
export VEXMARCH_RECORD="$E2E_OUT/journey.rec"
rm -f "$VEXMARCH_RECORD"
rm -rf "$E2E_OUT/data"
start_game_on "$renderer" "$game"
wait_for_window
screenshot title
expect_drawn title 0 0 251 246 "the moon"

click 400 150  # the play area
# The field: its ground line, then the first wave coming down from above.
wait_for_screen 10 field region_drawn 12 444 614 2
wait_for_screen 10 wave region_drawn 16 12 600 84
moneyBefore=$(money_cells wave)
((moneyBefore >= 3)) || fail "wave.png: the money bar shows $moneyBefore, too little for a GunTower"

click $towerButtonX $towerButtonY
# Placing: both bars give way to the placement ghost.
wait_for_screen 5 placing placing_screen
expect_drawn placing 165 455 310 18 "the hint to stop placing"
click 290 200
click 290 200 3  # a right click ends placing
wait_for_screen 5 placed region_drawn 15 448 32 32
expect_drawn placed $cell 412 32 32 "the GunTower"
expect_black placed $((cell - 32)) 412 32 32 "the cell to the left"
expect_black placed $((cell + 32)) 412 32 32 "the cell to the right"
moneyAfter=$(money_cells placed)
((moneyAfter == moneyBefore - 3)) ||
  fail "the money bar went from $moneyBefore to $moneyAfter cells, not down by 3"

# The pause screen is the tally, one invader picture for the first wave, and the words.
press_key Escape
wait_for_screen 5 paused tally_screen
expect_drawn paused 0 0 32 32 "the tally's invader"
expect_drawn paused 250 180 140 32 "the word PAUSED"
expect_black paused 32 0 608 32 "the tally beyond the first wave"
press_key Escape
wait_for_screen 5 resumed region_drawn $cell 412 32 32

press_key q
wait_for_screen 5 over tally_screen
expect_drawn over 0 0 32 32 "the tally's invader"
expect_drawn over 210 180 220 32 "the words GAME OVER"
regions_differ paused over 0 0 32 32 || fail "the game-over tally shows the pause's picture"
click 320 240  # closes the game-over screen
wait_for_screen 5 title_again region_drawn 560 400 80 80  # the book
click 50 400   # the exit area
expect_game_exits_with 0 5
[[ "$renderer" == opengl ]] || expect_no_complaints
# The game ended by Q in its first wave, as the tally's one invader says: the one finished
# game on the record, after the record's header.
record=$(tail -n +2 "$E2E_OUT/data/vexmarch/best-waves.txt" 2>/dev/null || true)
[[ "$record" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ 1$ ]] || fail "the record of best waves holds '$record'"

# The replay: a dump of the state and the draws before and one frame after every change
# of input, so that a press and the frame that first reads it stand side by side.
[[ -s "$VEXMARCH_RECORD" ]] || fail "the game wrote no recording"
awk '/^frames / { print "dump draws"; print "frames 1"; print "dump draws"
                  if ($2 > 1) print "frames " $2 - 1; next }
     { print }' "$VEXMARCH_RECORD" >"$E2E_OUT/replay.script"
"$sim" "$E2E_OUT/replay.script" >"$E2E_OUT/replay.jsonl" 2>"$E2E_OUT/replay.err" ||
  fail "vexmarch-sim failed on the recording: $(cat "$E2E_OUT/replay.err")"
"$replayCheck" "$VEXMARCH_RECORD" "$E2E_OUT/replay.jsonl" $cell "$moneyBefore" "$moneyAfter" ||
  fail "the replay of $VEXMARCH_RECORD differs from the game"
echo "e2e: game journey on the $renderer renderer passed and replayed"
