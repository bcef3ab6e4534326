// The SDL kit's forms on a desktop, Linux or Windows; web/page_kit.cpp holds a browser
// page's. The system's own work (paths, documents, waits) is in system/.
#include <SDL.h>

#include <cstdint>

#include "kit/platform.h"
#include "kit/sdl_system.h"
#include "pixels/frame_pixels.h"
#include "sdl/open_window.h"
#include "sdl/window.h"
#include "system/system.h"

void openDocument(const char* path, bool maximised) { showDocument(path, maximised); }

// The record's lock file keeps games finishing together apart, and replaceFile has
// already flushed the record to disk.
void bestWavesToBeWritten() {}
void bestWavesWritten() {}

// The keys are the only controls.
void showPlayState(PlayState, bool) {}

// The entry point remembers the display choice, music and all, as the game ends.
void showMusicChoice(bool, bool) {}

bool keyButtonsShown() { return false; }

bool waitForEvent(SDL_Event* event) { return SDL_WaitEvent(event) != 0; }

// SDL clears a surface with stores past the cache, so every copy that blends into the
// field then reads it back from memory; the kit's field surface (its top byte unused) is
// cleared by the kit's own fill, plain stores of the same pixels, which leave it in the
// cache for the frame's drawing.
void clearRendered(SDL_Renderer* renderer, SDL_Window*) {
  SDL_Surface* field = sdlDrawnField();
  Uint8 r = 0, g = 0, b = 0, a = 0;
  if (!drawShortcutsOn() || !field || field->format->BytesPerPixel != 4 ||
      field->format->Amask != 0 || field->pitch != field->w * 4 || SDL_MUSTLOCK(field) ||
      SDL_GetRenderTarget(renderer) || SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a) != 0) {
    SDL_RenderClear(renderer);
    return;
  }
  SDL_RenderFlush(renderer);
  fillFrame({static_cast<uint32_t*>(field->pixels), field->w, field->h}, 0, 0, field->w,
            field->h, SDL_MapRGBA(field->format, r, g, b, a), 255);
}

void showRendered(SDL_Renderer* renderer, SDL_Window*) { SDL_RenderPresent(renderer); }

bool shownFrameOnScreen() { return true; }

bool windowDataFound() { return gameDataFound(); }

// The game is inactive while the focus is elsewhere on the screen.
bool activeAtOpen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void noteActivity(const SDL_WindowEvent& event, bool& active) {
  if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) active = true;
  if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) active = false;
}

bool showsByHand() { return true; }

void gameWindowClosed(bool) {}

// Left open for the process's end to close (see sound.cpp's closeDevice).
void releaseSoundDevice() {}
