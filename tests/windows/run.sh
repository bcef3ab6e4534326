#!/usr/bin/env bash
# usage: tests/windows/run.sh NATIVE_BUILD WINDOWS_BUILD [RECORDING...]
# Every check of the Windows build under wine, after tools/windows.sh: the zip's
# contents, the test suites built for Windows (when built), the game's journeys in a
# virtual X display (on both renderers) and the player's files, then the runner's bytes against the native runner's on the soak
# script, the RECORDINGs given and the journeys' own. Says how long each step took.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 NATIVE_BUILD WINDOWS_BUILD [RECORDING...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
nativeBuild=$1
windowsBuild=$2
shift 2
zips=("$windowsBuild"/vexmarch-*-win64.zip)
[[ ${#zips[@]} -eq 1 && -f ${zips[0]} ]] || { echo "windows: no one zip in $windowsBuild" >&2; exit 1; }
zip=${zips[0]}
out=$windowsBuild/checks

# step NAME COMMAND...: runs one check and says how long it took.
step() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  # A journey whose tools are missing says so and is passed over (CTest's code 77).
  if [[ $status -eq 77 ]]; then
    echo "windows: $name skipped"
    return 0
  fi
  [[ $status -eq 0 ]] || { echo "windows: $name failed" >&2; exit 1; }
  echo "windows: $name took $((SECONDS - start)) s"
}

WINDOWS_BUILD=$windowsBuild
source "$here/wine.sh"
prepare_prefix || { echo "windows: no wine prefix could be made" >&2; exit 1; }
step "the zip's contents" bash "$here/zip_check.sh" "$zip" "$nativeBuild"
if [[ -f $windowsBuild/vexmarch_tests.exe ]]; then
  step "the test suites" "$WINE" "$windowsBuild/vexmarch_tests.exe" --gtest_brief=1
fi
for renderer in software opengl; do
  step "the journey on the $renderer renderer" \
    bash "$here/journey.sh" "$zip" "$nativeBuild" $renderer "$out/journey_$renderer"
done
step "the player's files" bash "$here/files_journey.sh" "$zip" "$out/files"
recordings=()
for renderer in software opengl; do
  [[ -s $out/journey_$renderer/wine.rec ]] && recordings+=("$out/journey_$renderer/wine.rec")
done
step "the runner's bytes" bash "$here/same_bytes.sh" "$nativeBuild" "$windowsBuild" "$@" "${recordings[@]}"
# No wine process outlives the checks.
stop_wine
