// What the headless platform offers beyond the kit operations: scripted input, the
// record of what the game drew and played, and a hook run at every presented frame.
// Used by vexmarch-sim and the tests, never by game code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Picture;

namespace headless {

enum class DrawOp : uint8_t { Opaque, Blend, Rect, Line };

// One drawing call as the platform received it. Opaque: v = sx1 sy1 sx2 sy2 dx dy;
// Blend: v = sx1 sy1 sx2 sy2 dx1 dy1 dx2 dy2 with rgba the tint, a = tint alpha times
// the call's alpha; Rect and Line: v = x1 y1 x2 y2.
struct Draw {
  DrawOp op;
  const char* picture;  // file name the picture was loaded from, "" if none
  std::array<float, 8> v;
  float r, g, b, a;
};

// Input as the device would report it.
void setMouse(int x, int y);
void setButton(int button, bool down);  // 0 left, 1 right
void setKey(int keyCode, bool down);    // the kit's key numbers
void setQuit(bool quit);
bool quitSeen();    // whether the game has read a quit request since the last reset
void resetInput();  // everything up, mouse at (0, 0), no quit request

// The record.
int frameCap();
long framesPresented();
const std::vector<Draw>& currentDraws();    // since the last beginFrame (or clearDraws)
const std::vector<Draw>& presentedDraws();  // of the last presented frame
void clearDraws();
std::vector<std::string> takeSounds();  // samples started since the last take
std::vector<std::string> takeOpened();  // documents opened since the last take
std::vector<int> takeFinishedGames();   // waves passed to recordFinishedGame since the last take

// Runs after every presented frame; the sim drives its script from here.
void setFrameHook(void (*hook)());

}  // namespace headless
