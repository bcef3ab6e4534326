#include "base/base.h"
#include "fleet/fleet.h"
#include "kit/platform.h"
#include "screens/screens.h"
#include "weapons/weapons.h"

namespace {

// Whether the game is paused, and whether Escape has been let go since the last change.
enum class PauseState { Running, RunningReleased, Paused, PausedReleased };

PauseState nextPauseState(PauseState state, bool escapeHeld) {
  switch (state) {
    case PauseState::Running: return escapeHeld ? state : PauseState::RunningReleased;
    case PauseState::RunningReleased: return escapeHeld ? PauseState::Paused : state;
    case PauseState::Paused: return escapeHeld ? state : PauseState::PausedReleased;
    case PauseState::PausedReleased: return escapeHeld ? PauseState::Running : state;
  }
  return state;
}

constexpr float kTallyLastX = 608;  // 20 sprites a row

// One sprite for every wave the game reached; nothing once the wave has wrapped below 5.
void drawTally(GameWindow* window, SpriteId sprite, Screen screen) {
  shownScreen = screen;
  beginFrame(window);
  const int count = game.wave - 4;
  float x = 0;
  float y = 0;
  for (int i = 0; i < count; ++i) {
    drawSprite(sprite, x, y);
    x += 32;
    if (x > kTallyLastX) {
      x = 0;
      y += 32;
    }
  }
  presentFrame(window);
}

bool gameOverInput() {
  const bool left = isMouseDown(0);
  if (left && game.overPrevLeftDown == 0) return false;
  game.overPrevLeftDown = left;
  return true;
}

// A game is finished when it reaches this screen, by its last life or by Q; a window
// closed in the middle of a game leaves no record.
void runGameOver(GameWindow* window) {
  showPlayState(PlayState::Elsewhere, game.soundOn == 1);
  recordFinishedGame(game.wave);
  playMusic(MusicPiece::GameOver);
  game.overPrevLeftDown = 1;
  for (;;) {
    const bool quit = quitRequested(window);
    if (quit || !gameOverInput()) break;
    drawTally(window, SpriteId::Invader1, Screen::GameOver);
  }
}

// Space held gives the 60 cap, otherwise 30; the window changes only with frameRate.
void fastForwardCheck() {
  const bool fast = isKeyDown(KeyCode::Space);
  if (fast && game.frameRate != kFastFrameRate) {
    game.frameRate = kFastFrameRate;
    setFrameCap(game.gameWindow, kFastFrameRate);
  } else if (!fast && game.frameRate != kNormalFrameRate) {
    game.frameRate = kNormalFrameRate;
    setFrameCap(game.gameWindow, kNormalFrameRate);
  }
}

}  // namespace

Screen shownScreen = Screen::Title;

void newGame() {
  resetBaseState();
  clearBuildings();
  clearProjectiles();
  clearFleet();
}

void updateFrame(GameWindow*) {
  advanceWave();
  updateFleet();
  updateBaseInput();
  fastForwardCheck();
  updateProjectiles();
  tickBuildings();
  const bool soundKey = isKeyDown(KeyCode::S);
  if (soundKey && game.prevSoundKeyDown == 0) toggleSound();
  game.prevSoundKeyDown = soundKey;
}

void drawFrame(GameWindow* window) {
  shownScreen = Screen::Play;
  beginFrame(window);
  drawFleet();
  drawBuildings();
  drawProjectiles();
  drawHud();
  presentFrame(window);
}

void runGame(GameWindow* window) {
  newGame();
  playMusic(MusicPiece::Play);
  PauseState pause = PauseState::Running;
  bool done = false;
  while (!done) {
    if (isKeyDown(KeyCode::Q)) {
      runGameOver(window);
      done = true;
    }
    if (quitRequested(window)) done = true;
    pause = nextPauseState(pause, isKeyDown(KeyCode::Escape));
    const bool paused = pause == PauseState::Paused || pause == PauseState::PausedReleased;
    if (!done) showPlayState(paused ? PlayState::Paused : PlayState::Playing, game.soundOn == 1);
    if (paused) {
      drawTally(window, SpriteId::Invader2b, Screen::Paused);
      continue;
    }
    if (!done) updateFrame(window);
    if (!done) drawFrame(window);
    if (game.lives == 0) {
      runGameOver(window);
      done = true;
    }
  }
}
