#!/usr/bin/env bash
# usage: shortcut_check.sh SIM CHECK PIX OUTPUT_FOLDER
# Frozen frames of the runner drawn by the real SDL platform in a virtual display, with
# the software renderer's shortcuts and without: the two must match pixel for pixel.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

sim=$1
check=$2
pix=$3
E2E_OUT=$4
mkdir -p "$E2E_OUT"
require_tools Xvfb

"$sim" "$(dirname "$0")/shortcut_frames.script" >"$E2E_OUT/frames.jsonl" ||
  fail "the runner failed on the frames' script"
start_display
SDL_AUDIODRIVER=dummy "$check" "$E2E_OUT/frames.jsonl" "$pix" || fail "the shortcuts drew other pixels"
