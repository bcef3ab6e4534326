# Steps for driving the real game in a virtual X display; sourced by the journeys.
# Each step fails the journey with one line on standard error naming what went wrong.
# Under Xvfb a click must hold the button for a few frames, and a pointer that was
# moved needs a nudge before the game sees where it is.

E2E_XVFB_PID=""
E2E_GAME_PID=""
E2E_WINDOW=""
E2E_WINDOW_X=0  # where the field's top-left pixel lies on the screen
E2E_WINDOW_Y=0
E2E_SCALE=1     # screen pixels a field pixel; screenshots are brought back to 640x480
E2E_SCREEN=${E2E_SCREEN:-1024x768x24}

fail() {
  echo "e2e: $*" >&2
  if [[ -n "${E2E_OUT:-}" && -f "$E2E_OUT/game.log" ]]; then
    echo "e2e: the game's standard error:" >&2
    sed 's/^/  /' "$E2E_OUT/game.log" >&2
  fi
  exit 1
}

# Skips the test (CTest's code 77) when a tool it needs is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed, skipping" >&2; exit 77; }
  done
}

cleanup() {
  if [[ -n "$E2E_GAME_PID" ]] && kill -0 "$E2E_GAME_PID" 2>/dev/null; then
    kill "$E2E_GAME_PID" 2>/dev/null || true
  fi
  if [[ -n "$E2E_XVFB_PID" ]]; then
    hold_displays
    kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait "$E2E_XVFB_PID" 2>/dev/null || true
    release_displays
  fi
}

# Journeys run side by side, each on a server that picks a free display number. A server
# going down gives its number up before it has let go of its socket, and a server starting
# then could take the number and lose its clients to the old one's end: one server starts
# or stops at a time on this machine.
E2E_DISPLAYS_LOCK=""
hold_displays() {
  if [[ -z "$E2E_DISPLAYS_LOCK" ]]; then
    exec {E2E_DISPLAYS_LOCK}>"${TMPDIR:-/tmp}/vexmarch-e2e-displays.lock"
  fi
  flock -w 60 "$E2E_DISPLAYS_LOCK" || true
}
release_displays() { [[ -z "$E2E_DISPLAYS_LOCK" ]] || flock -u "$E2E_DISPLAYS_LOCK"; }

# Polls a command until it succeeds or the seconds run out.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Starts Xvfb on a display number it picks itself and exports DISPLAY.
start_display() {
  local numberFile="$E2E_OUT/display"
  rm -f "$numberFile"
  # -noreset: a client that connects just as the last one left must not find the server
  # resetting itself and fall back on running without a display.
  hold_displays
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$E2E_SCREEN" 3>"$numberFile" \
    >"$E2E_OUT/xvfb.log" 2>&1 {E2E_DISPLAYS_LOCK}>&- &
  E2E_XVFB_PID=$!
  trap cleanup EXIT
  wait_until 10 test -s "$numberFile" || fail "Xvfb did not start"
  release_displays
  export DISPLAY=":$(head -n1 "$numberFile")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  # The player's remembered display choice stays out of the journeys.
  export XDG_CONFIG_HOME="$E2E_OUT/config"
  rm -rf "$XDG_CONFIG_HOME"
}

# A stand-in for the desktop's document opener that only writes down what it was given.
install_fake_opener() {
  mkdir -p "$E2E_OUT/bin"
  rm -f "$E2E_OUT/opened.txt"
  cat >"$E2E_OUT/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$*" >>"$E2E_OUT/opened.txt"
OPENER
  chmod +x "$E2E_OUT/bin/xdg-open"
}

# start_game GAME [ARGUMENT...]: runs the game with the fake opener first on PATH and
# its record of finished games in the output folder, never the player's own.
start_game() {
  PATH="$E2E_OUT/bin:$PATH" XDG_DATA_HOME="$E2E_OUT/data" "$@" >"$E2E_OUT/game.log" 2>&1 &
  E2E_GAME_PID=$!
}

# start_game_on RENDERER GAME: the software run also plays through SDL's silent sound
# driver, so every sample goes through the mixer; the OpenGL run finds no sound device
# and stays silent.
start_game_on() {
  if [[ "$1" == opengl ]]; then
    start_game "$2" opengl
  else
    SDL_AUDIODRIVER=dummy start_game "$2"
  fi
}

window_found() {
  E2E_WINDOW=$(xdotool search --name '^Vexmarch$' 2>/dev/null | head -n1)
  [[ -n "$E2E_WINDOW" ]]
}

# wait_for_window [SCALE]: the window, SCALE (1 unless given) times 640 by 480.
wait_for_window() {
  E2E_SCALE=${1:-1}
  wait_until 15 window_found || fail "no window titled Vexmarch appeared"
  local WIDTH HEIGHT X Y WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
  local want="$((640 * E2E_SCALE))x$((480 * E2E_SCALE))"
  [[ "${WIDTH}x$HEIGHT" == "$want" ]] || fail "the window is ${WIDTH}x$HEIGHT, not $want"
  E2E_WINDOW_X=$X
  E2E_WINDOW_Y=$Y
  sleep 0.5  # a few frames
}

# Finds the window's client area on the screen again, once a window manager has framed
# it: xdotool counts the frame's offset twice.
locate_window() {
  E2E_WINDOW_X=$(xwininfo -id "$E2E_WINDOW" | awk '/Absolute upper-left X/ { print $NF }')
  E2E_WINDOW_Y=$(xwininfo -id "$E2E_WINDOW" | awk '/Absolute upper-left Y/ { print $NF }')
}

# screenshot NAME: the field as NAME.png in the output folder, scaled back to 640 by 480
# by averaging each SCALE by SCALE block.
screenshot() {
  import -window root -crop "$((640 * E2E_SCALE))x$((480 * E2E_SCALE))+$E2E_WINDOW_X+$E2E_WINDOW_Y" \
    +repage png:- | convert - -scale "640x480!" "$E2E_OUT/$1.png" ||
    fail "could not take the screenshot $1"
}

# expect_not_black NAME X Y: the 21 by 21 pixels around (X, Y) of the screenshot are not all black.
expect_not_black() {
  expect_drawn "$1" $(($2 - 10)) $(($3 - 10)) 21 21 "the spot ($2, $3)"
}

# region_drawn NAME X Y W H: some pixel of the W by H region at (X, Y) is not black.
region_drawn() {
  local brightest
  brightest=$(convert "$E2E_OUT/$1.png" -crop "$4x$5+$2+$3" +repage -format '%[fx:maxima]' info:)
  awk -v m="$brightest" 'BEGIN { exit !(m > 0) }'
}

region_black() { ! region_drawn "$@"; }

# expect_drawn NAME X Y W H WHAT / expect_black NAME X Y W H WHAT
expect_drawn() { region_drawn "${@:1:5}" || fail "$1.png: $6 is not drawn (${4}x$5 at $2, $3)"; }
expect_black() { region_black "${@:1:5}" || fail "$1.png: $6 is not black (${4}x$5 at $2, $3)"; }

# The pause and game-over screens: the tally from the top left, black above and below
# the plate of words in the middle (and black there too with --classic).
tally_screen() { region_black "$1" 0 40 640 100 && region_black "$1" 0 340 640 140; }

# Placing: both button bars give way; the hint to stop placing stands between them.
placing_screen() { region_black "$1" 12 446 140 34 && region_black "$1" 490 446 136 34; }

# regions_differ NAME1 NAME2 X Y W H: the same region of two screenshots is not the same picture.
regions_differ() {
  local crop="$5x$6+$3+$4" pixels
  pixels=$(compare -metric AE "$E2E_OUT/$1.png[$crop]" "$E2E_OUT/$2.png[$crop]" null: 2>&1 || true)
  awk -v n="$pixels" 'BEGIN { exit !(n > 0) }'
}

# wait_for_screen SECONDS NAME TEST [ARGUMENT...]: takes the screenshot NAME until
# TEST NAME ARGUMENT... holds, as the game shows a new screen within a few frames.
wait_for_screen() {
  local seconds=$1
  shift
  wait_until "$seconds" screen_shows "$@"
}
screen_shows() { screenshot "$1" && "$2" "$1" "${@:3}"; }

# money_cells NAME: the bright cells of the money bar, a column of 2-pixel cells every
# 3 pixels up from the bottom at x 0..10; a cell's lower row lies at y 479 - 3i.
money_cells() {
  convert "$E2E_OUT/$1.png" -crop 1x480+5+0 txt:- | awk -F'[ ,:()]+' '
    function near(v, want) { return v >= want - 3 && v <= want + 3 }
    $2 % 3 == 2 && near($3, 179) && near($4, 179) && $5 >= 252 { n++ }
    END { print n + 0 }'
}

# click X Y [BUTTON]: a click (left unless BUTTON 3) at a pixel of the field, held long
# enough to be seen. Scaled, it lands on the last screen column of the field pixel.
click() {
  xdotool mousemove $((E2E_WINDOW_X + $1 * E2E_SCALE + E2E_SCALE - 2)) \
    $((E2E_WINDOW_Y + $2 * E2E_SCALE)) mousemove_relative 1 0 sleep 0.1 \
    mousedown "${3:-1}" sleep 0.15 mouseup "${3:-1}" sleep 0.1
}

# press_key NAME: a key (xdotool's name) held for a few frames.
press_key() { xdotool keydown "$1" sleep 0.15 keyup "$1" sleep 0.1; }

expect_document_opened() {
  wait_until 5 test -s "$E2E_OUT/opened.txt" || fail "no document was handed to xdg-open"
  local opened
  opened=$(tail -n1 "$E2E_OUT/opened.txt")
  [[ "$opened" == file://*/docs/instructions.html ]] ||
    fail "xdg-open was asked to open '$opened', not docs/instructions.html"
}

game_ended() { ! kill -0 "$E2E_GAME_PID" 2>/dev/null; }

expect_game_exits_with() {
  wait_until "$2" game_ended || fail "the game still runs $2 s later"
  local code=0
  wait "$E2E_GAME_PID" || code=$?
  E2E_GAME_PID=""
  [[ "$code" == "$1" ]] || fail "the game ended with code $code, not $1"
}

# Every picture and sound loaded: the game said nothing of its own on standard error.
expect_no_complaints() {
  ! grep '^vexmarch: ' "$E2E_OUT/game.log" >&2 || fail "the game complained"
}
