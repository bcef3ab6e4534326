// What the SDL files share: the one open window and its renderer, the input as the
// game reads it during a frame, and the recording of that input.
#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include "kit/field_view.h"
#include "kit/keys.h"
#include "kit/sdl_system.h"
#include "system/system.h"

// The open window (open_window.cpp), noted by window.cpp as it opens, closes and
// rescales, so that the files beneath it read it without calling back into it.
void noteOpenWindow(SDL_Window* window, SDL_Renderer* renderer);  // nullptr as it closes
void noteFieldView(const FieldView& view);
SDL_Window* sdlWindow();  // nullptr until openWindow succeeds
SDL_Renderer* sdlRenderer();
// The pixel format the renderer writes the frame in, for pictures that copy as plain rows.
// The software renderer writes the window's own surface, whose channel order a browser
// page gives in reverse of the display's.
Uint32 framePixelFormat();
Uint32 windowPixelFormat(SDL_Renderer* renderer, SDL_Window* window);

// How the frame drawn into the field-sized texture reaches the window (present.cpp). The
// software renderer's field goes to the window's surface by hand, widened to the scale,
// which keeps the field as last shown to find the rows that changed.
struct FieldShow {
  bool byHand = false;
  bool whole = true;  // the surface lost what was shown: borders and every row again
  FieldView shownView;
  std::vector<Uint32> now;  // the field's pixels, kFieldWidth by kFieldHeight
  std::vector<Uint32> shown;
};
void keepShownField(FieldShow& show);  // the room for the two fields, before play
// Shows the frame: straight to the window without a field texture or while drawing to
// the window; otherwise the field scaled into the view, by hand where that works.
void showFrame(FieldShow& show, SDL_Renderer* renderer, SDL_Window* window, SDL_Texture* field,
               const FieldView& view);

// The frame's drawing is kept as a list of calls until presentFrame draws it (picture.cpp):
// a frame whose list, pictures and window are those of the frame shown last needs no
// drawing, scaling or presenting. Kit drawing over the field, after the game's calls,
// goes through the same calls, so that it counts in the comparison.
void keepDrawCalls();       // once the window is open: the lists' room, taken before play
bool frameLikeLastShown();  // the calls since beginFrame are those of the frame drawn last
void drawKeptCalls();       // draws them: presentFrame before showing, a test before reading
void startKeptFrame();     // beginFrame: a new frame's list, cleared first

// The software renderer's shortcuts (trimmed and pre-doubled copies, pictures stored in
// the window's channel order) hold for the pictures loaded while they are on, as they
// are from the start. Off, every picture goes through SDL's plain scaled copy, which
// draws the same frame: the test of the shortcuts compares the two. The words' outlined
// font is one of them: off, their black edge is drawn copy by copy.
void useDrawShortcuts(bool on);
bool drawShortcutsOn();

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

// Waits until the finished game being added to the record is written (finished_game.cpp).
void finishRecordingGame();

// The field pixel under a point of the window's client area, wherever the scaled field
// lies in it; the borders around the field lie outside 0..639 and 0..479.
SDL_Point fieldPoint(SDL_Point windowPoint);
// True on the black borders around the scaled field, inside the window.
bool onFieldBorders(SDL_Point windowPoint);

// The words and marks over the finished frame (words.cpp). followWords reads the game's
// status once a frame and tells whether the words to show differ from those shown last;
// drawWords draws them into the frame just before it is shown. Nothing without a status
// source or with the classic frames chosen.
bool followWords(bool classic);
void drawWords();
// The most waves on the player's record, once it has been written after a game.
void noteBestWaves(int waves);
