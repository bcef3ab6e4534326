#!/usr/bin/env bash
# usage: display_journey.sh GAME RENDERER OUTPUT_FOLDER
# The field at any size on the given renderer (software or opengl): a window twice the
# size shows, pixel for pixel, the unscaled window's picture doubled; a click on a
# scaled cell places there; the wave stands still while another window has the focus;
# F11 and Alt+Enter switch to the desktop's full screen, the
# field doubled and centred on black, and back; the choice is remembered for the next
# run, full screen too; the window carries the game's icon.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
renderer=$2
E2E_OUT=$3
mkdir -p "$E2E_OUT"
# Full screen is the window manager's to grant.
require_tools Xvfb xdotool xprop xwininfo import convert compare openbox xlogo

cell=272          # the cell under x 290
towerButtonX=31   # the GunTower's build button
towerButtonY=464

E2E_SCREEN=1920x1080x24 start_display
openbox --sm-disable >"$E2E_OUT/openbox.log" 2>&1 &
windowManager=$!
trap 'kill $windowManager 2>/dev/null || true; cleanup' EXIT
install_fake_opener
export SDL_AUDIODRIVER=dummy

renderer_arguments() { [[ "$renderer" == opengl ]] && echo opengl || true; }

geometry() {
  local WIDTH HEIGHT X Y WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
  echo "${WIDTH}x$HEIGHT"
}
window_is() { [[ "$(geometry)" == "$1" ]]; }

# The game stands still while it lacks the focus, which the window manager gives on request.
wait_for_active_window() {
  wait_for_window "$@"
  wait_until 5 xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null ||
    fail "the window could not be activated"
  locate_window
  wait_for_screen 5 "$title" region_drawn 560 400 80 80  # the book
}

# fullscreen_shows NAME X Y W H: the whole screen as NAME.png holds the field doubled
# and centred on black (320 pixels each side, 60 above and below), and the W by H region
# at (X, Y) of the field is drawn; the field alone goes to NAME_field.png.
fullscreen_shows() {
  local border brightest
  import -window root "$E2E_OUT/$1.png" || return 1
  for border in 320x1080+0+0 320x1080+1600+0 1280x60+320+0 1280x60+320+1020; do
    brightest=$(convert "$E2E_OUT/$1.png" -crop "$border" +repage -format '%[fx:maxima]' info:)
    awk -v m="$brightest" 'BEGIN { exit !(m == 0) }' || return 1
  done
  E2E_SCALE=2 E2E_WINDOW_X=320 E2E_WINDOW_Y=60 screenshot "$1_field" &&
    region_drawn "$1_field" "${@:2}"
}

# The unscaled title screen, the reference.
start_game "$game" $(renderer_arguments)
title=title_1x wait_for_active_window
click 50 400  # the exit area
expect_game_exits_with 0 5
[[ ! -e "$XDG_CONFIG_HOME/vexmarch/display" ]] || fail "an unchanged choice was written down"

start_game "$game" $(renderer_arguments) --scale 2
title=title_2x wait_for_active_window 2
xprop -id "$E2E_WINDOW" _NET_WM_ICON >"$E2E_OUT/icon.txt" || fail "xprop could not read the window"
grep -q 'Icon (64 x 64)' "$E2E_OUT/icon.txt" || fail "the window has no 64 by 64 icon"
pixels=$(compare -metric AE "$E2E_OUT/title_1x.png" "$E2E_OUT/title_2x.png" null: 2>&1 || true)
[[ "$pixels" == 0 ]] || fail "halved, the 2x title differs from the 1x one in $pixels pixels"

click 400 150  # the play area
wait_for_screen 10 wave region_drawn 16 12 600 84
click $towerButtonX $towerButtonY
wait_for_screen 5 placing placing_screen
click 290 200
click 290 200 3
wait_for_screen 5 placed region_drawn 15 448 32 32
expect_drawn placed $cell 412 32 32 "the GunTower"
expect_black placed $((cell - 32)) 412 32 32 "the cell to the left"
expect_black placed $((cell + 32)) 412 32 32 "the cell to the right"

# Another window takes the focus: the wave stands still, the same picture a second
# later; with the focus back it marches on.
xlogo -geometry 64x64+1850+8 >/dev/null 2>&1 &
otherWindowPid=$!
trap 'kill $windowManager $otherWindowPid 2>/dev/null || true; cleanup' EXIT
otherWindow=$(timeout 5 xdotool search --sync --name '^xlogo$' 2>/dev/null | head -n1)
[[ -n $otherWindow ]] || fail "the other window did not appear"
wait_until 5 xdotool windowactivate --sync "$otherWindow" 2>/dev/null ||
  fail "the other window could not take the focus"
sleep 0.3  # the frame on its way when the focus went
screenshot unfocused
sleep 1  # the time a wave takes to show it marches
screenshot unfocused_later
! regions_differ unfocused unfocused_later 0 0 640 440 ||
  fail "the wave went on while another window had the focus (unfocused.png, unfocused_later.png)"
wait_until 5 xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null ||
  fail "the window could not take the focus back"
wait_until 5 screen_shows focused_again regions_differ unfocused 0 0 640 440 ||
  fail "the wave stood still with the focus back"
kill "$otherWindowPid" 2>/dev/null || true

xdotool key F11
wait_until 5 window_is 1920x1080 || fail "F11 left the window at $(geometry)"
wait_until 5 fullscreen_shows fullscreen $cell 412 32 32 ||
  fail "full screen shows no GunTower in the doubled field centred on black (fullscreen.png)"

xdotool key alt+Return
wait_until 5 window_is 1280x960 || fail "Alt+Enter left the window at $(geometry)"
xdotool key F11
wait_until 5 window_is 1920x1080 || fail "F11 did not switch to full screen again"
xdotool key F11
wait_until 5 window_is 1280x960 || fail "F11 did not switch back to the window"

kill "$E2E_GAME_PID"  # closes the window as the window manager would
expect_game_exits_with 0 5
grep -qx 'scale=2' "$XDG_CONFIG_HOME/vexmarch/display" &&
  grep -qx 'fullscreen=no' "$XDG_CONFIG_HOME/vexmarch/display" ||
  fail "the choice was not remembered: $(cat "$XDG_CONFIG_HOME/vexmarch/display" 2>&1)"

# The next run starts in the remembered window; left in full screen, the run after it
# starts in full screen.
start_game "$game" $(renderer_arguments)
title=title_again wait_for_active_window 2
xdotool key F11
wait_until 5 window_is 1920x1080 || fail "F11 on the title left the window at $(geometry)"
kill "$E2E_GAME_PID"
expect_game_exits_with 0 5
grep -qx 'scale=2' "$XDG_CONFIG_HOME/vexmarch/display" &&
  grep -qx 'fullscreen=yes' "$XDG_CONFIG_HOME/vexmarch/display" ||
  fail "full screen was not remembered: $(cat "$XDG_CONFIG_HOME/vexmarch/display" 2>&1)"
start_game "$game" $(renderer_arguments)
wait_until 15 window_found || fail "no window titled Vexmarch appeared in full screen"
wait_until 5 window_is 1920x1080 || fail "the game started in a window of $(geometry), not full screen"
wait_until 5 fullscreen_shows title_fullscreen 560 400 80 80 ||
  fail "the game started in full screen without the title centred on black (title_fullscreen.png)"
kill "$E2E_GAME_PID"
expect_game_exits_with 0 5
[[ "$renderer" == opengl ]] || expect_no_complaints
echo "e2e: display journey on the $renderer renderer passed"
