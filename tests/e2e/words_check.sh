#!/usr/bin/env bash
# usage: words_check.sh SIM CHECK PIX OUTPUT_FOLDER
# Frozen frames of every screen from the runner, drawn by the real SDL platform in a
# virtual display with and without the kit's words (see words_check.cpp).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

sim=$1
check=$2
pix=$3
E2E_OUT=$4
mkdir -p "$E2E_OUT"
require_tools Xvfb python3

"$sim" "$(dirname "$0")/words_frames.script" >"$E2E_OUT/frames.jsonl" ||
  fail "the runner failed on the frames' script"
start_display
SDL_AUDIODRIVER=dummy "$check" "$E2E_OUT/frames.jsonl" "$pix" "$E2E_OUT" ||
  fail "the words are not where they belong"
# The buttons' cues through the three kinds of colour blindness.
python3 "$(dirname "$0")/colour_cues.py" "$E2E_OUT/play__a_new_wave.ppm" "$E2E_OUT/panel.ppm" "$E2E_OUT" ||
  fail "a button's state reads by colour alone"
