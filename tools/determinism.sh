#!/usr/bin/env bash
# Plays one generated soak script with the vexmarch-sim of two builds (say a release
# build and a debug build with sanitizers) and fails unless both write the same bytes.
# usage: tools/determinism.sh BUILD_A BUILD_B
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_A BUILD_B" >&2
  exit 2
fi
a=$1
b=$2
# Run as a test, without the other build to compare with, it says so and skips (77).
for build in "$a" "$b"; do
  [[ -x $build/vexmarch-sim && -x $build/vexmarch-soakgen ]] ||
    { echo "determinism: skipped, $build has no vexmarch-sim and vexmarch-soakgen" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$a/vexmarch-soakgen" >"$work/script"
"$b/vexmarch-soakgen" >"$work/script-b"
cmp "$work/script" "$work/script-b"
"$a/vexmarch-sim" "$work/script" >"$work/a.out"
"$b/vexmarch-sim" "$work/script" >"$work/b.out"
cmp "$work/a.out" "$work/b.out"
echo "determinism: $a and $b wrote the same $(wc -c <"$work/a.out") bytes"
