#!/usr/bin/env bash
# usage: exit_journey.sh GAME OUTPUT_FOLDER
# The game ends at once when the player leaves, whatever the sound setup: from the press
# on the door (or the system's quit request) to the end of the process, at most a second
# (kExitMicroseconds), and with code 0. One row a sound setup; the slow one is a disk device
# whose every buffer takes a minute, so a game that waits for its sound device to close
# would still run long after.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
E2E_OUT=$2
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool

# The game itself ends well within 0.3 s; the margin is for a busy machine, where the
# tools' own start-up and the polling come on top. A wait for the sound device (1.5 s
# and more) is still far beyond it.
kExitMicroseconds=1000000
microseconds() { echo "${EPOCHREALTIME/./}"; }

# name | how the player leaves (door or term) | the sound setup, as environment
cases=(
  "default sound|door|"
  "silent device|door|SDL_AUDIODRIVER=dummy"
  "slow device|door|SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=60000 SDL_DISKAUDIOFILE=$E2E_OUT/sound.raw"
  "slow device, quit request|term|SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=60000 SDL_DISKAUDIOFILE=$E2E_OUT/sound.raw"
)

start_display
install_fake_opener
for row in "${cases[@]}"; do
  IFS='|' read -r name how setup <<<"$row"
  read -ra environment <<<"$setup"
  start_game env -u SDL_AUDIODRIVER "${environment[@]}" "$game"
  wait_for_window
  if [[ "$how" == door ]]; then
    xdotool mousemove $((E2E_WINDOW_X + 50)) $((E2E_WINDOW_Y + 400)) mousemove_relative 1 0
    sleep 0.2
    started=$(microseconds)
    xdotool mousedown 1
  else
    started=$(microseconds)
    kill -TERM "$E2E_GAME_PID"
  fi
  while ! game_ended && (($(microseconds) - started < kExitMicroseconds)); do
    sleep 0.01
  done
  ended=$(microseconds)
  [[ "$how" == door ]] && xdotool mouseup 1
  game_ended || fail "$name: the game still runs $((kExitMicroseconds / 1000)) ms after the player left"
  expect_game_exits_with 0 1
  echo "e2e: $name: the game ended $(((ended - started) / 1000)) ms after the player left"
done
echo "e2e: the game ends at once on every sound setup"
