// What the SDL files share: the one open window and its renderer.
#pragma once

#include <SDL.h>

SDL_Window* sdlWindow();  // nullptr until openWindow succeeds
SDL_Renderer* sdlRenderer();
