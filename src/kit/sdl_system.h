// What the SDL kit asks of the system it runs on beyond system/system.h: its wait for an
// event and the frame's way to the screen. sdl/desktop.cpp gives a desktop's forms,
// web/page_kit.cpp a browser page's. For the SDL kit only; the game never calls these.
#pragma once

struct SDL_Renderer;
struct SDL_Window;
struct SDL_WindowEvent;
union SDL_Event;

// Whether the game's data is there to open the window on: a desktop looks for it, a page
// carries its own.
bool windowDataFound();

// Whether the game is active as its window opens, and as the window's events change that:
// a desktop's game while its window has the focus, a page's while its tab is shown.
bool activeAtOpen(SDL_Window* window);
void noteActivity(const SDL_WindowEvent& event, bool& active);

// Whether the software renderer draws into a field surface of the kit's own, shown in the
// window's surface by hand (present.cpp): a desktop's; a page's draws the canvas's own
// frame, which the browser scales.
bool showsByHand();

// The last window closed, after SDL's are gone (opened: it had a renderer). A desktop's
// program goes on to main's return; a page's outlives it, so it ends here.
void gameWindowClosed(bool opened);

// The sound device the game no longer uses: a desktop leaves it for the process's end to
// close, a page closes it.
void releaseSoundDevice();

// The wait of an inactive game. A page's game gets its turn back from the browser only
// inside this and system.h's pauseFor (its loops never return to it), so there the
// canvas shows and events arrive during them, even during a pause of 0 ms.
bool waitForEvent(SDL_Event* event);

// Clears the render target in the draw colour, and shows what the renderer drew in the
// window: SDL's own calls, or a page's where SDL's are many times slower.
void clearRendered(SDL_Renderer* renderer, SDL_Window* window);
void showRendered(SDL_Renderer* renderer, SDL_Window* window);

// Whether the frame shown last has reached the screen, so that slow work (the music's
// rendering) may follow it: at once on a desktop; a page's canvas is painted only once
// the browser has had its turn after the frame.
bool shownFrameOnScreen();

// The music's choice: as the game starts (chosen false) and each time the player turns it
// (M, or a page's Music button). A desktop remembers it as the game ends; a page's game
// never ends that way, so the page keeps what the player chose in the browser's storage
// at once, and shows the choice on its Music button.
void showMusicChoice(bool on, bool chosen);

// Whether the system shows the player buttons of its own for the keys (a page's touch
// buttons: Pause, Sound, End), so that the words over the field name those instead.
bool keyButtonsShown();
