#!/usr/bin/env bash
# usage: tools/measure_runner.sh [RUNS]
# The runner under node against the native runner, on a script that dumps often: the
# soak script's first 30,001 frames with a dump every 3 frames (about 10,000 dumps), the
# load a tool that reads every state puts on it. Each runner plays it RUNS times (3
# unless told), alternating; prints the CPU time (user + system) of every run, the
# medians and node's multiple of native, and the machine's load before and after.
# Builds the native runner as Release in build-measure and the browser's with
# tools/web.sh --build first.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=build-measure

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXMARCH_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target vexmarch-sim vexmarch-soakgen >/dev/null
tools/web.sh --build >/dev/null
out="$build/measure-runner"
mkdir -p "$out"

# The soak script cut at 30,001 frames, its frames lines split so that a dump follows
# every third frame.
"$build/vexmarch-soakgen" >"$out/soak.script"
awk '
  $1 == "frames" {
    n = $2
    while (n > 0) {
      k = n < 3 - c ? n : 3 - c
      print "frames", k
      n -= k; c += k; s += k
      if (c == 3) { print "dump"; c = 0 }
      if (s >= 30001) exit
    }
    next
  }
  { print }' "$out/soak.script" >"$out/dumps.script"
echo "script: $(grep -c '^frames' "$out/dumps.script") frames lines, $(grep -c '^dump' "$out/dumps.script") dumps"

# cpu_seconds COMMAND...: the command's user + system CPU time, its output kept to compare.
cpu_seconds() {
  local TIMEFORMAT='%3U %3S'
  { time "$@" >"$out/output" 2>/dev/null; } 2>"$out/time"
  awk '{ printf "%.2f\n", $1 + $2 }' "$out/time"
}

echo "load before: $(uptime)"
native=()
node=()
for ((i = 0; i < runs; ++i)); do
  native+=("$(cpu_seconds "$build/vexmarch-sim" "$out/dumps.script")")
  cp "$out/output" "$out/native.out"
  node+=("$(cpu_seconds node build-web/vexmarch-sim.js "$out/dumps.script")")
  cmp -s "$out/output" "$out/native.out" || { echo "node's runner wrote other bytes" >&2; exit 1; }
  echo "native ${native[-1]} s, node ${node[-1]} s"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
awk -v n="$(median "${native[@]}")" -v d="$(median "${node[@]}")" 'BEGIN {
  printf "median CPU: native %.2f s, node %.2f s: %.1f times\n", n, d, d / n }'
echo "load after: $(uptime)"
