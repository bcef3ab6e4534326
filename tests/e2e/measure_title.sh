#!/usr/bin/env bash
# usage: measure_title.sh GAME RENDERER OUTPUT_FOLDER [SECONDS]
# Prints the CPU share and peak memory of the game idling on its title screen.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
renderer=$2
E2E_OUT=$3
seconds=${4:-10}
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$E2E_GAME_PID/stat"; }

start_display
install_fake_opener
if [[ "$renderer" == opengl ]]; then
  SDL_AUDIODRIVER=dummy start_game "$game" opengl
else
  SDL_AUDIODRIVER=dummy start_game "$game"
fi
wait_for_window
sleep 1
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$E2E_GAME_PID/status")
awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v kb="$hwm" \
  -v r="$renderer" 'BEGIN { printf "%s: CPU %.1f %% over %d s, VmHWM %.1f MiB\n", r, 100 * t / hz / s, s, kb / 1024 }'
