// The kit's numbers for the four keys the game reads, the one list that the game's
// input adapter and both implementations of the kit agree on.
#pragma once

enum class KeyCode : int { Space = 4, Escape = 24, Q = 41, S = 43 };
