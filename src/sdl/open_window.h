// The open window as the SDL files beneath window.cpp read it (open_window.cpp): window.cpp
// notes it as it opens, closes and rescales, so that they never call back into it.
#pragma once

#include <SDL.h>

#include "kit/field_view.h"

// nullptr as it closes; drawnField: the surface the renderer draws into when the kit made it.
void noteOpenWindow(SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* drawnField);
void noteFieldView(const FieldView& view);
SDL_Window* sdlWindow();  // nullptr until openWindow succeeds
SDL_Renderer* sdlRenderer();
SDL_Surface* sdlDrawnField();  // nullptr where the renderer draws the window's own
// The pixel format the renderer writes the frame in, for pictures that copy as plain rows.
// The software renderer writes the window's own surface, whose channel order a browser
// page gives in reverse of the display's.
Uint32 framePixelFormat();
Uint32 windowPixelFormat(SDL_Renderer* renderer, SDL_Window* window);

// The field pixel under a point of the window's client area, wherever the scaled field
// lies in it; the borders around the field lie outside 0..639 and 0..479.
SDL_Point fieldPoint(SDL_Point windowPoint);
// True on the black borders around the scaled field, inside the window.
bool onFieldBorders(SDL_Point windowPoint);
