#include <algorithm>

#include "ground/ground.h"

GameState game;

void resetBaseState() {
  game.research.fill(0);
  game.lives = kNewGameStart.lives;
  game.money = kNewGameStart.money;
  game.uiMode = UiMode::Idle;
  game.prevLeftDown = 1;
  game.prevRightDown = 1;
  game.wave = kNewGameStart.wave;
  game.frameRate = kNewGameStart.frameRate;  // the window's cap is left alone: see fastForwardCheck
}

void earnMoney(int amount) {
  game.money = static_cast<uint16_t>(std::min(game.money + amount, int{kMoneyCap}));
}

bool canAfford(int price) { return game.money >= price; }

bool spendMoney(int price) {
  if (!canAfford(price)) return false;
  game.money = static_cast<uint16_t>(game.money - price);
  return true;
}

int RandomSource::draw() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 32767u);
}

// One sequence for the whole run, never reset, so every replay draws the same.
static RandomSource gameRandom;

int drawRandom() { return gameRandom.draw(); }
