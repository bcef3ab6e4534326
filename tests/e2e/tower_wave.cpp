// usage: vexmarch-tower-wave [FRAMES [nomusic]]
// A game to listen to: four gun towers against the waves of a new game, in the real
// window at the 30 cap, for FRAMES frames. Captured by SDL's disk audio driver it is the
// mix a player hears most, the same shots again and again, and vexmarch-sound-check's
// repeat mode tells how much that capture repeats itself; nomusic leaves the shots alone.
#include <array>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "fleet/fleet.h"
#include "kit/platform.h"
#include "screens/screens.h"

namespace {

constexpr std::array<int, 4> kTowerCells{3, 7, 11, 15};

}  // namespace

int main(int argc, char** argv) {
  const long frameLimit = argc > 1 ? std::atol(argv[1]) : 900;
  if (!startUp("")) {
    shutDown();
    return 1;
  }
  newGame();
  if (argc < 3 || std::string(argv[2]) != "nomusic") playMusic(MusicPiece::Play);
  for (const int cell : kTowerCells) {
    game.money = kMoneyCap;
    placeBuilding(kFirstCellX + kCellWidth * static_cast<float>(cell), BuildingType::GunTower);
  }
  game.uiMode = UiMode::Idle;
  for (long frame = 0; frame < frameLimit && !quitRequested(game.gameWindow); ++frame) {
    game.lives = kNewGameStart.lives;  // no landing ends the game
    updateFrame(game.gameWindow);
    drawFrame(game.gameWindow);
  }
  shutDown();
  return 0;
}
