// What the SDL files share: the frame's way to the screen, its kept drawing and words;
// the open window and the input, with their recording, have headers of their own.
#pragma once

#include <SDL.h>

#include <vector>

#include "kit/field_view.h"
#include "kit/sdl_system.h"
#include "sdl/input.h"
#include "sdl/open_window.h"
#include "system/system.h"

// How the frame reaches the window (present.cpp). The software renderer's field surface
// goes to the window's surface by hand, widened to the scale, which keeps the field as
// last shown to find the pixels that changed.
struct FieldShow {
  bool byHand = false;  // false once the window's surface did not suit: SDL's blit then
  bool whole = true;    // the surface lost what was shown: borders and every row again
  FieldView shownView;
  std::vector<Uint32> shown;  // the field as last shown, kFieldWidth by kFieldHeight
  std::vector<Uint32> own;    // the field surface's pixels, unless drawn straight:
  void* straight = nullptr;   // the window surface's pixels it is drawn into, if so
};
void keepShownField(FieldShow& show);  // the room for the field, own and as shown, before play
// A field surface made on show.own draws straight into the window's surface where that is
// the field's very size and format at 1x, which spares copying it there every frame, and
// into its own pixels otherwise. Called once the window's events are taken; true when the
// field moved between the two, so that the next frame is drawn whatever its calls.
bool placeDrawnField(FieldShow& show, SDL_Window* window, SDL_Surface* field,
                     const FieldView& view);
// Shows the field surface the software renderer drew, placed by the view.
void showDrawnField(FieldShow& show, SDL_Window* window, SDL_Surface* field,
                    const FieldView& view);
// Shows the frame of a window's own renderer: straight to the window without a field
// texture or while drawing to the window; otherwise the field texture scaled into the view.
void showFrame(SDL_Renderer* renderer, SDL_Window* window, SDL_Texture* field,
               const FieldView& view);

// The frame's drawing is kept as a list of calls until presentFrame draws it (picture.cpp):
// a frame whose list, pictures and window are those of the frame shown last needs no
// drawing, scaling or presenting. Kit drawing over the field, after the game's calls,
// goes through the same calls, so that it counts in the comparison.
void keepDrawCalls();       // once the window is open: the lists' room, taken before play
bool frameLikeLastShown();  // the calls since beginFrame are those of the frame drawn last
void drawKeptCalls();       // draws them: presentFrame before showing, a test before reading
void startKeptFrame();     // beginFrame: a new frame's list, cleared first

// Lines through the points as a window's renderer draws them by SDL's default method, a
// rectangle for each straight run and points along the others, whatever renderer draws
// them: the software renderer of a surface of the kit's own draws SDL's lines otherwise.
// Up to 16 points.
void drawLines(SDL_Renderer* renderer, const SDL_FPoint* points, int count);

// The software renderer's shortcuts (trimmed and pre-doubled copies, pictures stored in
// the window's channel order) hold for the pictures loaded while they are on, as they
// are from the start. Off, every picture goes through SDL's plain scaled copy, which
// draws the same frame: the test of the shortcuts compares the two. The words' outlined
// font is one of them: off, their black edge is drawn copy by copy.
void useDrawShortcuts(bool on);
bool drawShortcutsOn();

// Waits until the finished game being added to the record is written (finished_game.cpp).
void finishRecordingGame();

// The words and marks over the finished frame (words.cpp). followWords reads the game's
// status once a frame and tells whether the words to show differ from those shown last;
// drawWords draws them into the frame just before it is shown. Nothing without a status
// source or with the classic frames chosen.
bool followWords(bool classic);
void drawWords();
// The most waves on the player's record, once it has been written after a game.
void noteBestWaves(int waves);
