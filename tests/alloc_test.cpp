// Play frames never touch the heap: a busy game with every building type, every
// research, full waves and the base's input is played while every operator new is
// counted. The replacement operators serve the whole test binary but count only
// between start and stop.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/base.h"
#include "base/tables.h"
#include "fleet/fleet.h"
#include "test_support.h"
#include "weapons/weapons.h"

namespace {

bool counting = false;
long allocations = 0;

void* allocate(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr BuildingType kRow[] = {BuildingType::GunTower, BuildingType::Tank,
                                 BuildingType::Launcher, BuildingType::PowerStation,
                                 BuildingType::Truck,    BuildingType::Mine};

void buildFullBase() {
  for (int cell = 0; cell < 19; ++cell) {
    const BuildingType type = kRow[cell % 6];
    placeBuilding(16.0f + 32.0f * static_cast<float>(cell), type);
    game.selectedSlot = static_cast<uint8_t>(cell);
    // Each type's panel, bought round and round until its ten entries are full.
    const base::Panel& panel = base::panelOf(type);
    const int upgrades = panel.buttons - 1;
    for (int i = 0; i < kUpgradeEntries; ++i) {
      game.money = kMoneyCap;
      buyUpgrade(panel.upgrades[i % upgrades]);
    }
  }
  game.research.fill(1);
}

// The player's hand: every 60 frames select a building, try an upgrade, cancel,
// enter placing, click on an occupied cell, cancel; Space and S now and then.
struct Press {
  int frame;  // within the 60-frame round
  int x, y;
  int button;  // 0 left, 1 right
};
constexpr Press kRound[] = {
    {0, 200, 420, 0}, {10, 20, 460, 0}, {20, 300, 300, 1},
    {30, 20, 460, 0}, {40, 200, 300, 0}, {50, 300, 300, 1},
};

void setInput(int frame) {
  headless::setButton(0, false);
  headless::setButton(1, false);
  for (const Press& p : kRound) {
    if (frame % 60 != p.frame) continue;
    headless::setMouse(p.x + 32 * (frame / 60 % 12), p.y);
    headless::setButton(p.button, true);
  }
  headless::setKey(static_cast<int>(KeyCode::Space), frame % 700 > 500);
  headless::setKey(static_cast<int>(KeyCode::S), frame % 400 == 399);
}

int liveProjectiles() {
  int live = 0;
  for (const Projectile& p : projectiles) live += p.kind != ProjectileKind::Free;
  return live;
}

}  // namespace

using AllocTest = GameTest;

TEST_F(AllocTest, PlayFramesNeverAllocate) {
  buildFullBase();
  game.wave = 60;  // a Swarm of 252 soon, then Heavy, Standard and Fast waves
  const int firstWave = game.wave;
  int busiestPool = 0;
  allocations = 0;
  for (int frame = 0; frame < 4000; ++frame) {
    game.lives = kNewGameStart.lives;  // the game goes on however many land
    setInput(frame);
    counting = frame > 0;
    updateFrame(game.gameWindow);
    drawFrame(game.gameWindow);
    counting = false;
    busiestPool = std::max(busiestPool, liveProjectiles());
    if (frame % 500 == 0) headless::takeSounds();  // the record keeps a bounded list
  }
  EXPECT_EQ(allocations, 0);
  // The run was as busy as it was meant to be.
  EXPECT_GT(game.wave - firstWave, 3);
  EXPECT_GT(busiestPool, 100);
}
