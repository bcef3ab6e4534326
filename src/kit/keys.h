// The kit's numbers for the four keys the game reads, the one list that the game's
// input adapter, both implementations of the kit and vexmarch-sim's scripts agree on.
#pragma once

#include <array>

enum class KeyCode : int { Space = 4, Escape = 24, Q = 41, S = 43 };

// Every key the game reads, with its name in vexmarch-sim's scripts and in the
// recordings; the recordings list the keys in this order.
struct KeyName {
  KeyCode code;
  const char* name;
};

constexpr auto kKeys = std::to_array<KeyName>({
    {.code = KeyCode::Space, .name = "space"},
    {.code = KeyCode::Escape, .name = "escape"},
    {.code = KeyCode::Q, .name = "q"},
    {.code = KeyCode::S, .name = "s"},
});

// The mouse buttons' names in the same scripts.
constexpr char kLeftButtonName[] = "left";
constexpr char kRightButtonName[] = "right";
