// The screens and the frame: start-up and shut-down, the title screen, the play loop
// with its pause and game-over screens, and the loading of the catalogue. Only the
// entry points, the runner, the tests, the benchmark and the harnesses include this;
// the subsystems below the screens never see one.
#pragma once

#include "ground/ground.h"

// Catalogue loading, at start-up and shut-down.
void loadSounds();
void loadSprites();
void releaseSounds();
void releaseSprites();

// False when no window could be opened: the program then ends with a message.
bool startUp(const char* commandLine);
void runTitle(GameWindow* window);
void shutDown();
void runGame(GameWindow* window);
void newGame();
void updateFrame(GameWindow* window);
void drawFrame(GameWindow* window);

// Which screen the loop drew last: the real game's words over the field follow it. It
// plays no part in the game.
enum class Screen : uint8_t { Title, Play, Paused, GameOver };
extern Screen shownScreen;
