#!/usr/bin/env bash
# usage: configure_order.sh SOURCE_TREE WORK_FOLDER
# The play and test scripts share the build folder: whatever configured it before,
# in whatever order, each must get the build it needs. Configures only (no build), in
# a copy of the tree, so it stays cheap.
set -euo pipefail
source_tree=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tree"
if git -C "$source_tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_tree" && git ls-files -co --exclude-standard -z | tar --null -T - -cf -) |
    tar -xf - -C "$work/tree"
else
  tar -C "$source_tree" --exclude='./build*' -cf - . | tar -xf - -C "$work/tree"
fi
cd "$work/tree"

failures=0
# expect KIND: configure as that script does, then check the build it left.
expect() {
  local kind=$1 tests listed
  if ! tools/configure.sh "$kind" >"$work/$kind.log" 2>&1; then
    echo "FAIL: configure $kind (see $work/$kind.log)"
    failures=$((failures + 1))
    return
  fi
  tests=$(sed -n 's/^VEXMARCH_TESTS:BOOL=//p' build/CMakeCache.txt)
  listed=$(ctest --test-dir build -N | sed -n 's/^Total Tests: //p')
  local want=OFF
  [[ $kind == test ]] && want=ON
  if [[ $tests != "$want" ]]; then
    echo "FAIL: after $kind, VEXMARCH_TESTS is '$tests', not $want"
    failures=$((failures + 1))
  fi
  if [[ $kind == test && ${listed:-0} -eq 0 ]]; then
    echo "FAIL: after $kind, the build lists no tests"
    failures=$((failures + 1))
  fi
  echo "ok: $kind"
}

expect play
expect test   # play, then test
expect play   # test, then play
expect test
# A configure cut short: a cache that is only half written.
head -c 2000 build/CMakeCache.txt >build/CMakeCache.txt.cut
mv build/CMakeCache.txt.cut build/CMakeCache.txt
expect test
# A folder of another generator, as a build by hand could leave.
if command -v ninja >/dev/null; then
  rm -rf build
  cmake -S . -B build -G Ninja >/dev/null
  expect test
fi

exit $((failures > 0))
