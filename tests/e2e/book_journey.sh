#!/usr/bin/env bash
# usage: book_journey.sh GAME OUTPUT_FOLDER
# The book on the title screen, with the desktop's opener there, failing, or missing:
# where the opener cannot show the guide, the game names the guide's file in one line,
# and where it can, the game says nothing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
E2E_OUT=$2
mkdir -p "$E2E_OUT"
require_tools Xvfb xdotool

# name | the opener (works, fails or none) | what the game says, a pattern ("" for nothing)
cases=(
  "opener works|works|"
  "opener fails|fails|^vexmarch: xdg-open could not show the document; it is /.*/docs/instructions\.html$"
  "no opener|none|^vexmarch: no xdg-open to show the document (.*); it is /.*/docs/instructions\.html$"
)

start_display
for row in "${cases[@]}"; do
  IFS='|' read -r name opener pattern <<<"$row"
  install_fake_opener
  [[ "$opener" == fails ]] && printf 'exit 4\n' >>"$E2E_OUT/bin/xdg-open"
  path="$E2E_OUT/bin:$PATH"
  [[ "$opener" == none ]] && path="$E2E_OUT/no-programs"
  SDL_AUDIODRIVER=dummy start_game env PATH="$path" "$game"
  wait_for_window
  click 600 440
  if [[ -n "$pattern" ]]; then
    wait_until 5 grep -q "$pattern" "$E2E_OUT/game.log" || fail "$name: the guide's file was not named"
  else
    expect_document_opened
  fi
  click 50 400
  expect_game_exits_with 0 5
  said=$(grep -c '^vexmarch: ' "$E2E_OUT/game.log" || true)
  expected=0
  [[ -z "$pattern" ]] || expected=1
  [[ "$said" == "$expected" ]] || fail "$name: the game said $said lines, not $expected"
  echo "e2e: $name: $(grep '^vexmarch: ' "$E2E_OUT/game.log" || echo 'nothing said')"
done
echo "e2e: the book names its guide wherever it cannot be shown"
