/*
 * Puts the global game back to a fresh start before each test and runs simulator scripts given as
 * text. Window, sounds and sprites load once per process and are copied into every new state.
 * run() writes the script to a temporary file, passes it to runPath() and deletes it.
 */
#include "test_support.h"

#include <cstdio>

#include "base/base.h"
#include "fleet/fleet.h"
#include "kit/platform.h"
#include "weapons/weapons.h"

void GameTest::SetUp() {
  static GameState loaded = [] {
    game.gameWindow = createGameWindow(false);
    openWindow(game.gameWindow, 640, 480, "Vexmarch");
    loadSounds();
    loadSprites();
    return game;
  }();
  game = GameState{};
  game.gameWindow = loaded.gameWindow;
  game.sounds = loaded.sounds;
  game.sprites = loaded.sprites;
  game.soundOn = 1;
  setFrameCap(game.gameWindow, 30);
  invaders.fill(Invader{});
  projectiles.fill(Projectile{});
  buildings.fill(Building{});
  newGame();
  headless::resetInput();
  headless::clearDraws();
  headless::takeSounds();
  headless::takeOpened();
}

namespace sim {

Result run(const std::string& script) {
  const std::string path = writeScript(script);
  // The default exit code of 0 would read as success.
  if (path.empty()) {
    Result failed;
    failed.exitCode = -1;
    return failed;
  }
  Result result = runPath(path);
  std::remove(path.c_str());
  return result;
}

std::vector<nlohmann::json> dumps(const Result& result) {
  std::vector<nlohmann::json> found;
  for (const nlohmann::json& line : result.lines)
    if (line.contains("frame")) found.push_back(line);
  return found;
}

}  // namespace sim
