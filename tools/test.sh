#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build with the
# real-window tests, the same tests under address and undefined-behaviour
# sanitizers, short fuzz runs of the file decoders, the check that two builds play
# alike, and, once the browser and Windows builds are done, the release files (made
# twice, in two clones). Optional tools that cannot be had are named in one line and
# their steps skipped; a step that finds no tests fails.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --test
jobs=$(nproc)

# The presets of CMakePresets.json in order; tools/configure.sh configures each afresh
# when its folder's cache cannot be reused. The sanitizer preset leaves out the
# real-window journeys: the system's X and D-Bus libraries are not built for the
# sanitizers.
tools/configure.sh test
cmake --build --preset test -j"$jobs"
ctest --preset test -j"$jobs"

tools/configure.sh sanitize
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

if tools/setup.sh --has-fuzzer; then
  tools/configure.sh fuzz
  cmake --build --preset fuzz -j"$jobs"
  ctest --preset fuzz
else
  echo "fuzzing: skipped, clang with its libFuzzer runtime is not available here"
fi

tools/determinism.sh build build-sanitize

# The browser build: the runner under node writes the native runner's bytes (the soak
# script and the recorded journeys), the page draws the native game's pixels on a frozen
# full wave, and a journey through the served page in headless Chromium.
if command -v emcc >/dev/null && command -v chromium >/dev/null && command -v node >/dev/null; then
  tools/web.sh --build
  recordings=$(find build/tests/e2e -name '*.rec' -o -name replay.script | sort)
  # shellcheck disable=SC2086  # the recordings' paths have no blanks
  tests/web/same_bytes.sh build build-web $recordings
  tests/web/same_frames.sh build build-web/frames
  node tests/web/journey.mjs build-web/journey
else
  echo "Web tests skipped: emscripten, chromium or node is not installed"
fi

# The Windows build, cross-built with mingw-w64 and run under wine: the zip's contents,
# the game's journeys and the player's files in a virtual X display, and the runner's
# bytes against the native runner's (the soak script and the recorded journeys).
if command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v x86_64-w64-mingw32-objdump >/dev/null &&
   { command -v wine64 >/dev/null || [[ -x /usr/lib/wine/wine64 ]]; } &&
   command -v zip >/dev/null && command -v unzip >/dev/null; then
  tools/windows.sh --tests
  recordings=$(find build/tests/e2e -name '*.rec' -o -name replay.script | sort)
  # shellcheck disable=SC2086  # the recordings' paths have no blanks
  tests/windows/run.sh build build-windows $recordings
else
  echo "Windows tests skipped: the mingw-w64 compilers (posix threads), wine64, zip or unzip is not installed"
fi

# The release: tools/release.sh in two clones gives the same bytes, and each file is
# checked (it skips itself without the browser or Windows compilers).
ctest --test-dir build --output-on-failure --no-tests=error -L release
