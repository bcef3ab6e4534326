#!/usr/bin/env bash
# usage: tests/same_bytes.sh NATIVE_BUILD [--scripts-in FOLDER]... -- RUNNER...
# A runner built for another system (RUNNER: its command, say node with the browser's
# runner or wine with the Windows one) must write exactly the bytes the native runner
# writes: on the long generated soak script, on a short one read from standard input,
# and on every recording (*.rec, replay.script) found under the FOLDERs given (the
# journeys' own). Says how long each runner took on the soak script.
set -euo pipefail
usage="usage: $0 NATIVE_BUILD [--scripts-in FOLDER]... -- RUNNER..."
[[ $# -ge 1 ]] || { echo "$usage" >&2; exit 2; }
nativeBuild=$1
native=$1/vexmarch-sim
shift
folders=()
while [[ $# -gt 0 && $1 != -- ]]; do
  [[ $1 == --scripts-in && $# -ge 2 ]] || { echo "$usage" >&2; exit 2; }
  folders+=("$2")
  shift 2
done
[[ $# -ge 2 ]] || { echo "$usage" >&2; exit 2; }
shift
runner=("$@")
name=$(basename "${runner[-1]}")  # the program the command runs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compare() {
  local what=$1 script=$2
  local start=$SECONDS
  "$native" "$script" >"$work/native.out"
  local nativeTime=$((SECONDS - start))
  start=$SECONDS
  "${runner[@]}" "$script" >"$work/other.out"
  local otherTime=$((SECONDS - start))
  cmp "$work/native.out" "$work/other.out" || {
    echo "same bytes: the runners differ on $what" >&2
    exit 1
  }
  echo "same bytes: $what, $(wc -c <"$work/native.out") bytes (native ${nativeTime} s, $name ${otherTime} s)"
}

"$nativeBuild/vexmarch-soakgen" >"$work/soak.script"
compare "the soak script" "$work/soak.script"
# Standard input is read the same way whatever its length: a short script shows it.
"$nativeBuild/vexmarch-soakgen" 5000 >"$work/short.script"
"$native" "$work/short.script" >"$work/native.out"
"${runner[@]}" - <"$work/short.script" | cmp - "$work/native.out" ||
  { echo "same bytes: the runners differ on a script from standard input" >&2; exit 1; }
echo "same bytes: a script from standard input, $(wc -c <"$work/native.out") bytes"
recordings=()
for folder in "${folders[@]}"; do
  [[ -d $folder ]] || continue
  while IFS= read -r -d '' script; do recordings+=("$script"); done \
    < <(find "$folder" \( -name '*.rec' -o -name replay.script \) -print0 | sort -z)
done
for script in "${recordings[@]}"; do compare "$script" "$script"; done
echo "same bytes: $name wrote the native bytes on ${#recordings[@]} recordings too"
