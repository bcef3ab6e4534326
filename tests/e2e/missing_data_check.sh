#!/usr/bin/env bash
# usage: missing_data_check.sh GAME OUTPUT_FOLDER
# The game copied into prefixes of its own, with or without its data: with none beside
# the program or in ../share/vexmarch, it says so in one line naming both places and ends
# with code 1 before any window; with pix/ in either place it goes on to open its window,
# which, run without a display here, it refuses with the display's one line.
set -euo pipefail

game=$1
out=$2
fail() {
  echo "missing data: $*" >&2
  exit 1
}

# name | what the prefix holds besides bin/vexmarch | the one line expected, a pattern
cases=(
  "nothing||the game's data .* neither in @/bin/ nor in @/bin/\.\./share/vexmarch/$"
  "pix is a file|file bin/pix|the game's data .* neither in @/bin/ nor in @/bin/\.\./share/vexmarch/$"
  "empty share folder|folder share/vexmarch|the game's data .* neither in @/bin/ nor in"
  "pix beside the program|folder bin/pix|display"
  "installed pix|folder share/vexmarch/pix|display"
)

rm -rf "$out"
for row in "${cases[@]}"; do
  IFS='|' read -r name holds pattern <<<"$row"
  prefix="$out/${name// /-}"
  mkdir -p "$prefix/bin"
  cp "$game" "$prefix/bin/vexmarch"
  read -r kind path <<<"$holds"
  case "$kind" in
    file) echo "not a folder" >"$prefix/$path" ;;
    folder) mkdir -p "$prefix/$path" ;;
  esac
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$prefix/bin/vexmarch" \
    >"$prefix/stdout.log" 2>"$prefix/stderr.log" || code=$?
  [[ "$code" == 1 ]] || fail "$name: the game ended with code $code, not 1"
  # Libraries may add lines of their own; the game itself says one thing.
  lines=$(grep '^vexmarch: ' "$prefix/stderr.log" || true)
  [[ $(grep -c . <<<"$lines") == 1 ]] || fail "$name: expected one line of the game's, got: $lines"
  grep -q -- "${pattern//@/$(realpath "$prefix")}" <<<"$lines" ||
    fail "$name: the line '$lines' does not match '$pattern'"
  echo "missing data: $name: $lines"
done
