// The field the game plays on and the kit shows, in pixels: the one size that the game,
// the window and the display choice agree on.
#pragma once

constexpr int kFieldWidth = 640;
constexpr int kFieldHeight = 480;
