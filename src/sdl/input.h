// The input as the game reads it during a frame (input_snapshot.cpp), beneath the window
// that feeds it events and the recording that writes it down.
#pragma once

#include <SDL.h>

#include <array>

#include "kit/keys.h"

// The SDL key of each key the game reads. The switch has no default, so a key added
// to the kit stops the build here until it is bound.
constexpr SDL_Scancode scancodeOf(KeyCode key) {
  switch (key) {
    case KeyCode::Space: return SDL_SCANCODE_SPACE;
    case KeyCode::Escape: return SDL_SCANCODE_ESCAPE;
    case KeyCode::Q: return SDL_SCANCODE_Q;
    case KeyCode::S: return SDL_SCANCODE_S;
  }
  return SDL_SCANCODE_UNKNOWN;
}

// The devices as the game reads them through a whole frame, so that a recording of
// the snapshots replays exactly.
struct InputSnapshot {
  SDL_Point cursor{0, 0};  // relative to the client area, also outside it
  bool left = false;
  bool right = false;
  std::array<bool, kKeys.size()> keys{};  // in the order of kKeys
};

// Taken at start-up and at every frame boundary, right after the events are pumped.
void takeInputSnapshot();
// Every window event passes here before the next snapshot, which counts its presses. True
// for the kit's own key that turns the music, which the game never sees.
bool notePress(const SDL_Event& event);
const InputSnapshot& inputSnapshot();

// With VEXMARCH_RECORD naming a file, the snapshots go there as a vexmarch-sim script.
void startRecording();
void recordFrame(bool quitRequested);  // after every presented frame's snapshot
void stopRecording();
