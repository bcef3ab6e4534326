#!/usr/bin/env bash
# usage: tests/windows/same_bytes.sh NATIVE_BUILD WINDOWS_BUILD [SCRIPT...]
# The runner built for Windows and run by wine must write exactly the bytes the native
# runner writes: on a long generated soak script, from a file and from standard input,
# and on every SCRIPT given (the recorded journeys). Says how long each runner took on
# the soak script.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 NATIVE_BUILD WINDOWS_BUILD [SCRIPT...]" >&2
  exit 2
fi
nativeBuild=$1
native=$1/vexmarch-sim
WINDOWS_BUILD=$2
windows=$2/vexmarch-sim.exe
shift 2
source "$(dirname "$0")/wine.sh"
prepare_prefix || { echo "same bytes: no wine prefix could be made" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compare() {
  local name=$1 script=$2
  local start=$SECONDS
  "$native" "$script" >"$work/native.out"
  local nativeTime=$((SECONDS - start))
  start=$SECONDS
  "$WINE" "$windows" "$script" >"$work/windows.out"
  local windowsTime=$((SECONDS - start))
  cmp "$work/native.out" "$work/windows.out" || {
    echo "same bytes: the runners differ on $name" >&2
    exit 1
  }
  echo "same bytes: $name, $(wc -c <"$work/native.out") bytes (native ${nativeTime} s, wine ${windowsTime} s)"
}

"$nativeBuild/vexmarch-soakgen" >"$work/soak.script"
compare "the soak script" "$work/soak.script"
"$WINE" "$windows" - <"$work/soak.script" | cmp - "$work/native.out" ||
  { echo "same bytes: the runners differ on the soak script from standard input" >&2; exit 1; }
for script in "$@"; do compare "$script" "$script"; done
