#!/usr/bin/env bash
# usage: tools/measure.sh [BUILD_FOLDER] [SECONDS] [RUNS] [FULL_SCREEN]
# Measures the release build in a virtual X display (Xvfb), on both renderers:
#  - the time from launch to the first title frame (RUNS launches, 5 unless told),
#    watched every 2 ms by vexmarch-first-frame;
#  - CPU share of one core (utime + stime of every thread, /proc/PID/stat) over SECONDS
#    (20 unless told) and peak memory (VmHWM) on the title screen, and through a full
#    255-invader Swarm wave against a busy base (vexmarch-measure-wave), both at the
#    30 cap; beside them the X server's own CPU share over the same time;
#  - the same CPU shares and peak memory in full screen on a display of FULL_SCREEN
#    pixels (3840x2160 unless told; "none" leaves it out).
# Builds BUILD_FOLDER (default build-measure) as Release first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-measure}
seconds=${2:-20}
runs=${3:-5}
fullScreen=${4:-3840x2160}
settle=2  # seconds after the window appears, before counting

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXMARCH_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target vexmarch vexmarch-measure-wave vexmarch-first-frame >/dev/null

source tests/e2e/lib.sh
E2E_OUT="$build/measure"
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool
start_display
# A silent sound device, so that every run mixes its sound the same way.
export SDL_AUDIODRIVER=dummy

cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# median_of WORDS...: the middle one of numbers, and all of them in order.
median_of() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    printf "median %s ms (all:", v[int((NR + 1) / 2)]; for (i = 1; i <= NR; ++i) printf " %s", v[i]; print ")" }'
}

echo "Launch to the window and to the first title frame, $runs launches each:"
for renderer in software opengl; do
  arguments=()
  [[ "$renderer" == opengl ]] && arguments=(opengl)
  windows=()
  frames=()
  for ((i = 0; i < runs; ++i)); do
    # "window W ms, first frame F ms"
    read -r _ window _ _ _ frame _ < <("$build/vexmarch-first-frame" "$build/vexmarch" "${arguments[@]}")
    windows+=("$window")
    frames+=("$frame")
  done
  echo "  $renderer: window $(median_of "${windows[@]}")"
  echo "  $renderer: first frame $(median_of "${frames[@]}")"
done

# measure_cpu LABEL PROGRAM [ARGUMENT...]: CPU and peak memory of one scenario.
measure_cpu() {
  local label=$1
  shift
  start_game "$@"
  if [[ "$E2E_SCREEN" == 1024x768x24 ]]; then
    wait_for_window
  else
    wait_until 15 window_found || fail "no window titled Vexmarch appeared"
    # A game without the focus stands still.
    wait_until 5 xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null ||
      fail "the window could not be activated"
  fi
  sleep "$settle"
  local before xBefore after xAfter hwm
  before=$(cpuTicks "$E2E_GAME_PID")
  xBefore=$(cpuTicks "$E2E_XVFB_PID")
  sleep "$seconds"
  after=$(cpuTicks "$E2E_GAME_PID")
  xAfter=$(cpuTicks "$E2E_XVFB_PID")
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$E2E_GAME_PID/status")
  kill "$E2E_GAME_PID"
  wait "$E2E_GAME_PID" || true
  E2E_GAME_PID=""
  awk -v t=$((after - before)) -v x=$((xAfter - xBefore)) -v hz="$(getconf CLK_TCK)" \
    -v s="$seconds" -v kb="$hwm" -v l="$label" 'BEGIN {
      printf "  %-22s CPU %4.2f %%   VmHWM %5.1f MiB   X server %4.2f %%\n",
             l, 100 * t / hz / s, kb / 1024, 100 * x / hz / s }'
  sed -n 's/^[0-9]* frames: /    the harness: /p' "$E2E_OUT/game.log"
}

echo "CPU of one core over $seconds s at the 30 cap, and peak memory:"
measure_cpu "title, software" "$build/vexmarch"
measure_cpu "title, opengl" "$build/vexmarch" opengl
measure_cpu "full wave, software" "$build/vexmarch-measure-wave"
measure_cpu "full wave, opengl" "$build/vexmarch-measure-wave" opengl

[[ "$fullScreen" != none ]] || exit 0
cleanup
E2E_SCREEN="${fullScreen}x24"
start_display
# Full screen is the window manager's to grant; without one the window stays 640x480
# while the game draws for the whole screen.
require_tools openbox
openbox --sm-disable >"$E2E_OUT/openbox.log" 2>&1 &
windowManager=$!
trap 'kill $windowManager 2>/dev/null || true; cleanup' EXIT
echo "The same in full screen on $fullScreen:"
measure_cpu "title, software" "$build/vexmarch" --fullscreen
measure_cpu "title, opengl" "$build/vexmarch" --fullscreen opengl
measure_cpu "full wave, software" "$build/vexmarch-measure-wave" fullscreen
measure_cpu "full wave, opengl" "$build/vexmarch-measure-wave" opengl fullscreen
