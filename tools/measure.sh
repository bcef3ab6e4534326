#!/usr/bin/env bash
# usage: tools/measure.sh [BUILD_FOLDER] [SECONDS] [RUNS] [FULL_SCREEN] [CPU_RUNS]
# Measures the release build in a virtual X display (Xvfb), on both renderers:
#  - the time from launch to the first title frame (RUNS launches, 5 unless told),
#    watched every 2 ms by vexmarch-first-frame;
#  - CPU share of one core (every thread's time on a CPU, by the scheduler's count)
#    over SECONDS (20 unless told) and peak memory (VmHWM) on the title screen, and
#    through a full 255-invader Swarm wave against a busy base (vexmarch-measure-wave),
#    both at the 30 cap; beside them the X server's own CPU share over the same time;
#    and, where Debian's xgalaga++ is installed, its share on its own title screen,
#    which the title's is held against;
#  - the same CPU shares and peak memory in full screen on a display of FULL_SCREEN
#    pixels (3840x2160 unless told; "none" leaves it out), each measured only once the
#    window has the screen's size: a window manager slow to grant full screen would
#    otherwise have the figure name a screen it never filled.
# Each CPU figure is measured CPU_RUNS times (1 unless told), printed with its range.
# RUNS 0 leaves the launches out. The machine and its load (uptime) are printed before
# and after, as a figure means little without them.
# Builds BUILD_FOLDER (default build-measure) as Release first; with MEASURE_PREBUILT=1
# it measures the programs already there, such as an older build kept for comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-measure}
seconds=${2:-20}
runs=${3:-5}
fullScreen=${4:-3840x2160}
cpuRuns=${5:-1}
settle=2  # seconds after the window appears, before counting

if [[ "${MEASURE_PREBUILT:-0}" != 1 ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXMARCH_TESTS=ON >/dev/null
  cmake --build "$build" -j2 --target vexmarch vexmarch-measure-wave vexmarch-first-frame >/dev/null
fi
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)"
echo "Load before: $(uptime)"

source tests/e2e/lib.sh
E2E_OUT="$build/measure"
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool
start_display
windowManager=""
finish() {
  [[ -z "$windowManager" ]] || kill "$windowManager" 2>/dev/null || true
  cleanup
  echo "Load after:  $(uptime)"
}
trap finish EXIT
# A silent sound device, so that every run mixes its sound the same way.
export SDL_AUDIODRIVER=dummy

# cpuTime PID: "NS TICKS TIDS": the nanoseconds every live thread of the process spent on
# a CPU by the scheduler's own count (/proc/PID/task/TID/schedstat), its CPU clock ticks
# of 10 ms (utime + stime, dead threads too), and the thread ids joined by commas. A
# still screen takes a few ticks in 10 s, so a tick is too coarse a unit for it.
cpuTime() {
  local ns=0 tids="" task onCpu
  for task in "/proc/$1/task/"*; do
    [[ -r "$task/schedstat" ]] || { ns=""; break; }
    read -r onCpu _ <"$task/schedstat"
    ns=$((ns + onCpu))
    tids+="${task##*/},"
  done
  echo "${ns:--1} $(awk '{ print $14 + $15 }' "/proc/$1/stat") $tids"
}

# cpuNsBetween "BEFORE" "AFTER": the nanoseconds between two cpuTime readings; from the
# ticks should a thread have come or gone between them (its time would be lost).
cpuNsBetween() {
  local ns1 ticks1 tids1 ns2 ticks2 tids2
  read -r ns1 ticks1 tids1 <<<"$1"
  read -r ns2 ticks2 tids2 <<<"$2"
  if [[ "$tids1" == "$tids2" && "$ns1" != -1 && "$ns2" != -1 ]]; then
    echo $((ns2 - ns1))
  else
    echo $(((ticks2 - ticks1) * 1000000000 / $(getconf CLK_TCK)))
  fi
}

# median_of WORDS...: the middle one of numbers, and all of them in order.
median_of() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    printf "median %s ms (all:", v[int((NR + 1) / 2)]; for (i = 1; i <= NR; ++i) printf " %s", v[i]; print ")" }'
}

((runs > 0)) && echo "Launch to the window and to the first title frame, $runs launches each:"
for renderer in software opengl; do
  ((runs > 0)) || break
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

# The window's size in pixels against the screen's: "WxH WxH".
window_and_screen() {
  local WIDTH HEIGHT X Y SCREEN
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
  echo "${WIDTH}x$HEIGHT $(xdotool getdisplaygeometry | tr ' ' x)"
}
fills_screen() {
  local sizes
  sizes=$(window_and_screen)
  [[ "${sizes% *}" == "${sizes#* }" ]]
}

# The window to wait for when the program measured is not the game, such as a similar
# game the title is held against; the game's own when empty.
otherWindow=""

# measure_once FULL PROGRAM [ARGUMENT...]: sets measured to the CPU nanoseconds of the
# game and of the X server over the seconds and the game's peak memory, "GAME X KIB"; with
# FULL 1 it stays empty unless the window had the screen's size throughout.
measured=""
measure_once() {
  local wantFull=$1
  shift
  measured=""
  start_game "$@"
  if [[ -n "$otherWindow" ]]; then
    wait_until 15 xdotool search --name "$otherWindow" >/dev/null ||
      fail "no window titled $otherWindow appeared"
  elif [[ "$wantFull" == 0 ]]; then
    wait_for_window
  else
    wait_until 15 window_found || fail "no window titled Vexmarch appeared"
    # A game without the focus stands still.
    wait_until 5 xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null ||
      fail "the window could not be activated"
    wait_until 10 fills_screen || true
  fi
  sleep "$settle"
  local before xBefore after xAfter hwm granted=1
  [[ "$wantFull" == 0 ]] || fills_screen || granted=0
  before=$(cpuTime "$E2E_GAME_PID")
  xBefore=$(cpuTime "$E2E_XVFB_PID")
  sleep "$seconds"
  after=$(cpuTime "$E2E_GAME_PID")
  xAfter=$(cpuTime "$E2E_XVFB_PID")
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$E2E_GAME_PID/status")
  # Still full screen at the end, or the figure mixes two sizes.
  [[ "$wantFull" == 0 ]] || fills_screen || granted=0
  [[ "$granted" == 1 ]] ||
    echo "  full screen was not granted: the window and the screen are $(window_and_screen)"
  kill "$E2E_GAME_PID"
  wait "$E2E_GAME_PID" || true
  E2E_GAME_PID=""
  [[ "$granted" == 0 ]] ||
    measured="$(cpuNsBetween "$before" "$after") $(cpuNsBetween "$xBefore" "$xAfter") $hwm"
}

# measure_cpu LABEL PROGRAM [ARGUMENT...]: CPU and peak memory of one scenario, CPU_RUNS
# times: the median run's figures, with the range of all runs when there are several.
measure_cpu() {
  local label=$1
  shift
  local wantFull=0 i ns x kb lines=()
  [[ "$E2E_SCREEN" == 1024x768x24 ]] || wantFull=1
  for ((i = 0; i < cpuRuns; ++i)); do
    measure_once "$wantFull" "$@"
    if [[ -z "$measured" ]]; then
      echo "  $label: one run not measured: full screen was not granted"
      continue
    fi
    read -r ns x kb <<<"$measured"
    lines+=("$(awk -v t="$ns" -v x="$x" -v s="$seconds" -v kb="$kb" 'BEGIN {
      printf "%.2f %.1f %.2f\n", 100 * t / 1e9 / s, kb / 1024, 100 * x / 1e9 / s }')")
    sed -n 's/^[0-9]* frames: /    the harness: /p' "$E2E_OUT/game.log"
  done
  median=""
  ((${#lines[@]} > 0)) || return 0
  median=$(printf '%s\n' "${lines[@]}" | sort -n | awk '{ c[NR] = $1 } END { print c[int((NR + 1) / 2)] }')
  printf '%s\n' "${lines[@]}" | sort -n | awk -v l="$label" '
    { cpu[NR] = $1; mem[NR] = $2; xs[NR] = $3 }
    END {
      m = int((NR + 1) / 2)
      printf "  %-22s CPU %5.2f %%   VmHWM %5.1f MiB   X server %5.2f %%", l, cpu[m], mem[m], xs[m]
      if (NR > 1) printf "   (median of %d runs, %.2f to %.2f %%)", NR, cpu[1], cpu[NR]
      printf "\n"
    }'
}

echo "CPU of one core over $seconds s at the 30 cap, and peak memory:"
measure_cpu "title, software" "$build/vexmarch"
# The title's target is a quarter of a similar arcade game's share on its own title
# screen, in the same display and the same minute (Debian's package xgalaga++).
similarGame=/usr/games/xgalaga++
if [[ -x "$similarGame" && -n "$median" ]]; then
  title=$median
  otherWindow=XGalaga
  measure_cpu "xgalaga++ title" "$similarGame"
  otherWindow=""
  [[ -z "$median" ]] || awk -v t="$title" -v o="$median" 'BEGIN {
    printf "  title, software: %.2f of its share (target: at most 0.25)\n", (o > 0 ? t / o : 0) }'
else
  echo "  xgalaga++ title: left out, $similarGame is not installed (Debian's package xgalaga++)"
fi
measure_cpu "title, opengl" "$build/vexmarch" opengl
measure_cpu "full wave, software" "$build/vexmarch-measure-wave"
measure_cpu "full wave, opengl" "$build/vexmarch-measure-wave" opengl

[[ "$fullScreen" != none ]] || exit 0
cleanup
E2E_SCREEN="${fullScreen}x24"
start_display
trap finish EXIT
# Full screen is the window manager's to grant; without one the window stays 640x480
# while the game draws for the whole screen.
require_tools openbox xprop
openbox --sm-disable >"$E2E_OUT/openbox.log" 2>&1 &
windowManager=$!
# A window mapped before the manager runs is never made full screen.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 10 wm_running || fail "the window manager did not start"
echo "The same in full screen on $fullScreen:"
measure_cpu "title, software" "$build/vexmarch" --fullscreen
measure_cpu "title, opengl" "$build/vexmarch" --fullscreen opengl
measure_cpu "full wave, software" "$build/vexmarch-measure-wave" fullscreen
measure_cpu "full wave, opengl" "$build/vexmarch-measure-wave" opengl fullscreen
