#!/usr/bin/env bash
# usage: border_journey.sh GAME OUTPUT_FOLDER
# Full screen on a 1920 by 1200 screen: the field doubled at (320, 120), black borders
# around it. Clicks on each border do nothing on the title (no quit, no guide, no game),
# and buy nothing while a building is being placed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
E2E_OUT=$2
mkdir -p "$E2E_OUT"
# Full screen is the window manager's to grant.
require_tools Xvfb xdotool xprop xwininfo import convert compare openbox

E2E_SCREEN=1920x1200x24 start_display
openbox --sm-disable >"$E2E_OUT/openbox.log" 2>&1 &
windowManager=$!
trap 'kill $windowManager 2>/dev/null || true; cleanup' EXIT
install_fake_opener
export SDL_AUDIODRIVER=dummy
# The game asks for full screen as its window opens: the window manager must be there.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 10 wm_ready || fail "openbox did not start"

fullscreen() {
  local WIDTH HEIGHT X Y WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
  [[ "${WIDTH}x$HEIGHT" == 1920x1200 ]]
}

# border_click X Y: a click at a pixel of the screen, as the player's.
border_click() {
  xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1 sleep 0.15 mouseup 1 sleep 0.2
}
borders=("100 1000" "1800 1000" "960 40" "960 1150")  # left, right, top, bottom

start_game "$game" --fullscreen
wait_until 15 window_found || fail "no window titled Vexmarch appeared"
wait_until 5 xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null ||
  fail "the window could not be activated"
wait_until 10 fullscreen || fail "the window did not become full screen: $(xdotool getwindowgeometry "$E2E_WINDOW")"
E2E_SCALE=2 E2E_WINDOW_X=320 E2E_WINDOW_Y=120
wait_for_screen 5 title region_drawn 560 400 80 80  # the book

for at in "${borders[@]}"; do
  # shellcheck disable=SC2086  # two numbers
  border_click $at
  game_ended && fail "a click at ($at) on the border quit the game"
  [[ ! -s "$E2E_OUT/opened.txt" ]] || fail "a click at ($at) on the border opened the guide"
done
screenshot title_after
pixels=$(compare -metric AE "$E2E_OUT/title.png" "$E2E_OUT/title_after.png" null: 2>&1 || true)
[[ "$pixels" == 0 ]] || fail "after the border clicks the title differs in $pixels pixels"

click 400 150  # the play area
wait_for_screen 10 wave region_drawn 16 12 600 84
click 31 464   # the GunTower's build button
wait_for_screen 5 placing placing_screen
moneyBefore=$(money_cells placing)
# The building follows the pointer in the field, and stays where the pointer left it.
xdotool mousemove $((320 + 290 * 2)) $((120 + 200 * 2)) sleep 0.3
border_click 100 600    # would be cell 16 if read as the field
border_click 1850 300   # and cell 592
screenshot after_borders
moneyAfter=$(money_cells after_borders)
((moneyAfter == moneyBefore)) || fail "border clicks spent money: $moneyBefore cells, then $moneyAfter"
expect_black after_borders 16 412 32 32 "the cell at the left edge"
expect_black after_borders 592 412 32 32 "the cell at the right edge"
expect_drawn after_borders 272 412 32 32 "the building still to be placed, at the last cell inside"

kill "$E2E_GAME_PID"  # closes the window as the window manager would
expect_game_exits_with 0 5
expect_no_complaints
echo "e2e: border journey passed"
