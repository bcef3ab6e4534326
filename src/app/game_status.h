// What the real game tells its player beyond the design's frame, read from the game's
// state: the entry point hands gameStatus to the kit (setStatusSource), which draws the
// words and the buttons' cues over each frame.
#pragma once

#include "kit/platform.h"

void gameStatus(GameStatus& status);
