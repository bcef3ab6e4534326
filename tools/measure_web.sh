#!/usr/bin/env bash
# usage: tools/measure_web.sh [RUNS]
# The page's first title frame after navigation, RUNS times (5 unless told) on a first
# visit (cold: nothing kept) and on the next (warm: the caches and the service worker),
# as medians apart. Then the full-wave harness side by side: natively on the software
# renderer (thread CPU at the 30 cap, in a virtual display) and in the page in headless
# Chromium (wall clock, uncapped), alternating, RUNS times each; prints every run, the
# medians of update + draw and present a frame, and the page's multiple of native. The
# machine's load comes before and after: the page's figures are wall clock.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=build-measure

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXMARCH_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target vexmarch-measure-wave >/dev/null
tools/web.sh --build >/dev/null

source tests/e2e/lib.sh
E2E_OUT="$build/measure-web"
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool node chromium
start_display
export SDL_AUDIODRIVER=dummy
echo "load before: $(uptime)"
node tests/web/measure.mjs "$E2E_OUT" "$runs" 0

# "N frames: update U us, draw and present D us ..." -> "U D"
costs() { sed -n 's/.*frames: update \([0-9]*\) us, draw and present \([0-9]*\) us.*/\1 \2/p'; }

native=()
page=()
for ((i = 0; i < runs; ++i)); do
  "$build/vexmarch-measure-wave" 300 >"$E2E_OUT/native.log" 2>&1
  read -r u d < <(costs <"$E2E_OUT/native.log")
  native+=("$((u + d))")
  echo "native: update $u us, draw and present $d us"
  node tests/web/measure.mjs "$E2E_OUT" 0 >"$E2E_OUT/page.log" 2>&1
  read -r u d < <(costs <"$E2E_OUT/page.log")
  page+=("$((u + d))")
  echo "page:   update $u us, draw and present $d us"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
n=$(median "${native[@]}")
p=$(median "${page[@]}")
awk -v n="$n" -v p="$p" 'BEGIN {
  printf "median update + draw and present a frame: native %d us, page %d us: %.1f times\n", n, p, p / n }'
echo "load after: $(uptime)"
