// usage: vexmarch-measure-wave [opengl] [fullscreen] [FRAMES [STILL]]
// The heaviest play a long game reaches, in the real window at the 30 cap, for the
// measuring script: wave after wave of 255 Swarm invaders against a base built on all
// nineteen cells, every building upgraded ten times, every research owned, money full.
// Runs until the window is closed or FRAMES frames have passed (0: no limit), then prints
// the CPU time this thread spent updating and drawing (drawing includes presenting) a
// frame, leaving out the first second of frames: the music's pieces are rendered then,
// once each, and a page's code is still being compiled for speed.
// With STILL the world stops after that many frames and the same frame is drawn again
// and again, so that screenshots of two builds or two renderers can be compared.
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "fleet/fleet.h"
#include "kit/platform.h"
#include "screens/screens.h"

namespace {

constexpr uint8_t kWaveBeforeSwarm = 126;  // wave 127 is a Swarm: 508 invaders, capped at 255
constexpr int kCells = 19;
constexpr long kWarmUpFrames = 30;  // played, not counted

// Two upgrades each type offers, bought in turn until the list is full.
struct BuildPlan {
  BuildingType type;
  std::array<UpgradeId, 2> upgrades;
};

constexpr std::array<BuildPlan, 6> kBasePlan{{
    {.type = BuildingType::Tank, .upgrades = {UpgradeId::Range, UpgradeId::Freeze}},
    {.type = BuildingType::GunTower, .upgrades = {UpgradeId::Damage, UpgradeId::Reload}},
    {.type = BuildingType::Launcher, .upgrades = {UpgradeId::Damage, UpgradeId::Radius}},
    {.type = BuildingType::PowerStation, .upgrades = {UpgradeId::Range, UpgradeId::Time}},
    {.type = BuildingType::Truck, .upgrades = {UpgradeId::Reload, UpgradeId::Time}},
    {.type = BuildingType::Mine, .upgrades = {UpgradeId::Drill, UpgradeId::Bunker}},
}};

// Cell i takes plan i mod 6; the base is bought as a player would, with money topped up.
void buildBusyBase() {
  for (int cell = 0; cell < kCells; ++cell) {
    const BuildPlan& plan = kBasePlan[cell % kBasePlan.size()];
    placeBuilding(kFirstCellX + kCellWidth * static_cast<float>(cell), plan.type);
    game.uiMode = UiMode::Selected;
    game.selectedSlot = static_cast<uint8_t>(cell);
    for (int i = 0; i < kUpgradeEntries; ++i) {
      game.money = kMoneyCap;
      buyUpgrade(plan.upgrades[i % plan.upgrades.size()]);
    }
  }
  game.uiMode = UiMode::Idle;
  game.research.fill(1);
  game.money = kMoneyCap;
}

// A browser page has no thread CPU clock: there the wall clock stands in, with the frame
// cap lifted (and the page's own yields turned off) so that it times the work alone.
const bool hasThreadClock = [] {
  timespec t{};
  return clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0;
}();

double cpuSeconds() {
  timespec t{};
  clock_gettime(hasThreadClock ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  const bool openGL = argc > next && std::string(argv[next]) == "opengl";
  if (openGL) ++next;
  const bool fullscreen = argc > next && std::string(argv[next]) == "fullscreen";
  if (fullscreen) ++next;
  const long frameLimit = argc > next ? std::atol(argv[next]) : 0;
  const long stillFrom = argc > next + 1 ? std::atol(argv[next + 1]) : 0;
  setDisplayChoice({.scale = 1, .fullscreen = fullscreen});
  if (!startUp(openGL ? "opengl" : "")) {
    shutDown();
    return 1;
  }
  newGame();
  if (!hasThreadClock) setFrameCap(game.gameWindow, 0);
  buildBusyBase();
  game.wave = kWaveBeforeSwarm;

  long frames = 0;
  long counted = 0;
  double updating = 0;
  double drawing = 0;
  while (!quitRequested(game.gameWindow) && (frameLimit == 0 || frames < frameLimit)) {
    // A cleared wave brings the same Swarm again, and no landing ends the game.
    if (isFleetEmpty()) game.wave = kWaveBeforeSwarm;
    game.lives = kNewGameStart.lives;
    const double start = cpuSeconds();
    if (stillFrom == 0 || frames < stillFrom) updateFrame(game.gameWindow);
    const double updated = cpuSeconds();
    drawFrame(game.gameWindow);
    if (frames >= kWarmUpFrames) {
      updating += updated - start;
      drawing += cpuSeconds() - updated;
      ++counted;
    }
    ++frames;
  }
  // Before the shut-down, which in a browser page ends the program.
  if (frames > 0) {
    const double each = 1e6 / static_cast<double>(std::max(counted, 1L));
    std::printf("%ld frames: update %.0f us, draw and present %.0f us of this thread's CPU a frame"
                " (the first %ld played, not counted)\n",
                counted, updating * each, drawing * each, kWarmUpFrames);
  }
  std::fflush(stdout);
  shutDown();
  return 0;
}
