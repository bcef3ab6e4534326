#!/usr/bin/env bash
# usage: closed_standard_files.sh GAME SIM OUTPUT_FOLDER
# Started with standard input, output or error closed (`vexmarch 2>&-`), both programs
# run as with them open: the closed ones stand on /dev/null, so the display's connection
# or a script file never takes their number and the messages meant for them. The game
# opens its window, says that it has no sound (the message once written into the
# display's connection, which hung it) and ends on SIGTERM; the runner writes its lines.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
sim=$2
E2E_OUT=$3
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool

# run_closed CLOSED COMMAND...: COMMAND in the background with the descriptors CLOSED
# (some of 0 1 2) closed, its pid in E2E_GAME_PID.
run_closed() {
  local closed=$1
  shift
  case "$closed" in
    "2") "$@" 2>&- & ;;
    "1 2") "$@" 1>&- 2>&- & ;;
    "0 1 2") "$@" 0<&- 1>&- 2>&- & ;;
    "0") "$@" 0<&- & ;;
    "1") "$@" 1>&- & ;;
    *) fail "no such row: $closed" ;;
  esac
  E2E_GAME_PID=$!
}

expect_on_null() {
  local fd target
  for fd in $1; do
    target=$(readlink "/proc/$E2E_GAME_PID/fd/$fd" || true)
    [[ "$target" == /dev/null ]] || fail "$2: descriptor $fd is '$target', not /dev/null"
  done
}

start_display
install_fake_opener
export XDG_DATA_HOME="$E2E_OUT/data" PATH="$E2E_OUT/bin:$PATH"

# The game: which descriptors are closed.
for closed in "2" "1 2" "0 1 2"; do
  name="the game without $closed"
  run_closed "$closed" env SDL_AUDIODRIVER=no-such-device "$game"
  wait_for_window
  sleep 0.5  # past the message that there is no sound
  expect_on_null "$closed" "$name"
  kill -TERM "$E2E_GAME_PID"
  expect_game_exits_with 0 5
  echo "e2e: $name: the window opened, and SIGTERM ended the game"
done

# The runner: which descriptors are closed | its script | what it writes with all open.
printf 'dump\nframes 2\ndump\n' >"$E2E_OUT/script"
"$sim" "$E2E_OUT/script" >"$E2E_OUT/script.out"
"$sim" - </dev/null >"$E2E_OUT/empty.out"
runs=(
  "0|-|$E2E_OUT/empty.out"
  "1|$E2E_OUT/script|"
  "2|$E2E_OUT/script|$E2E_OUT/script.out"
  "0 1 2|$E2E_OUT/script|"
)
for row in "${runs[@]}"; do
  IFS='|' read -r closed script expected <<<"$row"
  name="the runner without $closed"
  run_closed "$closed" "$sim" "$script" >"$E2E_OUT/sim.out"
  expect_game_exits_with 0 30
  if [[ -n "$expected" ]]; then
    cmp -s "$E2E_OUT/sim.out" "$expected" || fail "$name: its lines differ from a run with all open"
  fi
  echo "e2e: $name: it ran to its end"
done
cmp -s "$E2E_OUT/script" <(printf 'dump\nframes 2\ndump\n') || fail "the script file was written to"
echo "e2e: both programs run with their standard files closed"
