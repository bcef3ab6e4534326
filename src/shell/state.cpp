#include "shell/shell.h"

GameState game;

void resetBaseState() {
  game.research.fill(0);
  game.lives = kStartLives;
  game.money = 15;
  game.uiMode = UiMode::Idle;
  game.prevLeftDown = 1;
  game.prevRightDown = 1;
  game.wave = 4;
  game.frameRate = 30;  // the window's cap is left alone: see fastForwardCheck
}

int RandomSource::draw() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 32767u);
}

// One sequence for the whole run, never reset, so every replay draws the same.
static RandomSource gameRandom;

int drawRandom() { return gameRandom.draw(); }
