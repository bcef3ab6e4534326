#!/usr/bin/env bash
# usage: sound_journey.sh SOUND_CHECK MEASURE_WAVE SOUND_FOLDER OUTPUT_FOLDER
# The mix as the sound device gets it, captured by SDL's disk audio driver: every sound
# of the game alone at its own level, the music making way under a burst of explosions
# and coming back, then twenty seconds of the busiest play (a Swarm
# against a full base) without one sample at full scale.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

soundCheck=$1
measureWave=$2
sounds=$3
E2E_OUT=$4
mkdir -p "$E2E_OUT"
require_tools Xvfb

"$soundCheck" lone "$E2E_OUT" "$sounds"/*.wav >"$E2E_OUT/lone.txt" 2>&1 ||
  fail "a lone sound does not play at its own level: $(cat "$E2E_OUT/lone.txt")"
"$soundCheck" duck "$E2E_OUT" "$sounds/boom.wav" >"$E2E_OUT/duck.txt" 2>&1 ||
  fail "the music does not make way under a burst: $(cat "$E2E_OUT/duck.txt")"
cat "$E2E_OUT/duck.txt"

start_display
busy="$E2E_OUT/busy.raw"
rm -f "$busy"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$busy" "$measureWave" 600 >"$E2E_OUT/game.log" 2>&1 ||
  fail "the busy game did not run"
"$soundCheck" busy "$busy" >"$E2E_OUT/busy.txt" 2>&1 || fail "the busy mix clips: $(cat "$E2E_OUT/busy.txt")"
# A mix gone silent would not clip either.
awk '{ for (i = 1; i < NF; ++i) if ($i == "peak") exit !($(i + 1) > -6) }' "$E2E_OUT/busy.txt" ||
  fail "the busy game is hardly heard: $(cat "$E2E_OUT/busy.txt")"
cat "$E2E_OUT/busy.txt"
echo "e2e: sound journey passed"
