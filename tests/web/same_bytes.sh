#!/usr/bin/env bash
# usage: tests/web/same_bytes.sh NATIVE_BUILD WEB_BUILD [SCRIPT...]
# The runner built for WebAssembly and run by node must write exactly the bytes the
# native runner writes: on a long generated soak script and on every SCRIPT given (the
# recorded journeys). Says how long each runner took on the soak script.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 NATIVE_BUILD WEB_BUILD [SCRIPT...]" >&2
  exit 2
fi
nativeBuild=$1
native=$1/vexmarch-sim
web=$2/vexmarch-sim.js
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compare() {
  local name=$1 script=$2
  local start=$SECONDS
  "$native" "$script" >"$work/native.out"
  local nativeTime=$((SECONDS - start))
  start=$SECONDS
  node "$web" "$script" >"$work/web.out"
  local webTime=$((SECONDS - start))
  cmp "$work/native.out" "$work/web.out" || {
    echo "same bytes: the runners differ on $name" >&2
    exit 1
  }
  echo "same bytes: $name, $(wc -c <"$work/native.out") bytes (native ${nativeTime} s, node ${webTime} s)"
}

"$nativeBuild/vexmarch-soakgen" >"$work/soak.script"
compare "the soak script" "$work/soak.script"
node "$web" - <"$work/soak.script" | cmp - "$work/native.out" ||
  { echo "same bytes: the runners differ on the soak script from standard input" >&2; exit 1; }
for script in "$@"; do compare "$script" "$script"; done
