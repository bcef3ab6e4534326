#!/usr/bin/env bash
# usage: tests/windows/run.sh NATIVE_BUILD WINDOWS_BUILD [RECORDING...]
# Every check of the Windows build under wine, after tools/windows.sh: the zip's
# contents, the game's journeys in a virtual X display (on both renderers) and the
# player's files, then the runner's bytes against the native runner's on the soak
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

step() {
  local start=$SECONDS status=0
  "$@" || status=$?
  # A journey whose tools are missing says so and is passed over (CTest's code 77).
  if [[ $status -eq 77 ]]; then
    echo "windows: $(basename "$2") skipped"
    return 0
  fi
  [[ $status -eq 0 ]] || { echo "windows: $* failed" >&2; exit 1; }
  echo "windows: $(basename "$2") took $((SECONDS - start)) s"
}

step bash "$here/zip_check.sh" "$zip" "$nativeBuild"
for renderer in software opengl; do
  step bash "$here/journey.sh" "$zip" "$nativeBuild" $renderer "$out/journey_$renderer"
done
step bash "$here/files_journey.sh" "$zip" "$out/files"
recordings=()
for renderer in software opengl; do
  [[ -s $out/journey_$renderer/wine.rec ]] && recordings+=("$out/journey_$renderer/wine.rec")
done
step bash "$here/same_bytes.sh" "$nativeBuild" "$windowsBuild" "$@" "${recordings[@]}"
