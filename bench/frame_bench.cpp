// The heaviest play frames, timed on the headless platform: wave 255's Swarm of 255
// invaders all on the field, every research owned, the projectile pool full, and
// either nineteen Tanks firing in the same frame or a fully upgraded mixed base with
// every building due at once; last, beyond what play reaches, a pool full of
// Missiles. Each iteration restores the same world, so every timed frame is that
// worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "base/base.h"
#include "fleet/fleet.h"
#include "headless/headless.h"
#include "kit/platform.h"
#include "screens/screens.h"
#include "weapons/weapons.h"

namespace {

enum class Scene : int64_t { TankVolley, MixedBase, MissileStorm };

struct World {
  GameState state;
  std::array<Invader, kInvaderSlots> fleet;
  std::array<Projectile, kProjectileSlots> pool;
  std::array<Building, kBuildingSlots> base;
};

World saved;

constexpr int kCells = 19;
constexpr float kLowestRowY = 370.0f;  // just above the ground line: nothing lands

float cellX(int cell) { return kFirstCellX + kCellWidth * static_cast<float>(cell); }

// Wave 255 is a Swarm of 255 with 721 hit points in rows of 16; the formation is
// brought down until its lowest row marches just above the ground line.
void layOutSwarm() {
  game.wave = 255;
  setUpWave(255, 721, 7.8f, 36.0f);
  float lowest = -1000.0f;
  for (const Invader& i : invaders) {
    if (i.hp != 0) lowest = std::max(lowest, i.y);
  }
  for (Invader& i : invaders) {
    if (i.hp != 0) i.y += kLowestRowY - lowest;
  }
  game.descentFrames = 0;
  game.fleetDy = 0.0f;
  game.nextFleetDy = 0.0f;
}

// A building as ten upgrades leave it, due this very frame.
void placeDue(int cell, BuildingType type) {
  placeBuilding(cellX(cell), type);
  Building& b = buildings[cell];
  b.power = static_cast<uint8_t>(b.power + 5);
  b.range += 32.0f;
  b.effectFrames = static_cast<uint16_t>(b.effectFrames + 60);
  b.reload = static_cast<uint16_t>(std::max(b.reload / 3, 6));
  b.cooldown = 0;
}

// What a volley leaves behind: the Beams of the last shots and freeze shards flying
// sideways under the fleet, each one tested against every invader.
void fillPoolWithShards() {
  for (int cell = 0; cell < kCells; ++cell)
    spawnProjectile(ProjectileKind::Beam, cellX(cell) + 15.0f, 416.0f, cellX(cell), 0.0f, 6, 5.0f);
  for (int i = kCells; i < kProjectileSlots; ++i) {
    spawnProjectile(ProjectileKind::FreezeShard, static_cast<float>(i * 37 % 640),
                    404.0f + static_cast<float>(i % 8), i % 2 == 0 ? -8.0f : 8.0f, 0.0f, 1,
                    90.0f);
  }
}

// Beyond play: a pool full of Missiles under the fleet, each steering against every
// live invader before it comes close.
void fillPoolWithMissiles() {
  for (int i = 0; i < kProjectileSlots; ++i) {
    spawnProjectile(ProjectileKind::Missile, 16.0f + static_cast<float>(i % 40) * 15.0f,
                    420.0f + static_cast<float>(i / 40) * 6.0f, 0.0f, -4.0f, 9, 42.0f);
  }
}

// Every kind, spread over the field and among the fleet.
void fillPoolWithEveryKind() {
  for (int i = 0; i < kProjectileSlots; ++i) {
    const float x = 16.0f + static_cast<float>(i * 37 % 608);
    const float y = 60.0f + static_cast<float>(i * 53 % 400);
    const int32_t slot = [&] {
      switch (i % 8) {
        case 0: return spawnProjectile(ProjectileKind::Bullet, x, y, 0.0f, -24.0f, 7, 0.0f);
        case 1: return spawnProjectile(ProjectileKind::Missile, x, y, 1.0f, -4.0f, 17, 42.0f);
        case 2: return spawnProjectile(ProjectileKind::Beam, x, 416.0f, x + 40.0f, 0.0f, 6, 5.0f);
        case 3: return spawnProjectile(ProjectileKind::BlastFlash, x, y, 0.0f, 0.0f, 9, 20.0f);
        case 4: return spawnProjectile(ProjectileKind::FreezeShard, x, y, -8.0f, 0.0f, 1, 90.0f);
        case 5: return spawnProjectile(ProjectileKind::AcidDrop, x, y, 0.0f, -8.0f, 4, 46.0f);
        case 6: return spawnProjectile(ProjectileKind::AcidFlash, x, y, 0.0f, 0.0f, 12, 30.0f);
        default:
          return spawnProjectile(ProjectileKind::DischargeFlash, x, y, 0.0f, 0.0f, 15, 32.0f);
      }
    }();
    projectiles[slot].effectFrames = 90;
  }
}

void setUpScene(Scene scene) {
  newGame();
  invaders.fill(Invader{});
  game.research.fill(1);
  game.money = 100;
  layOutSwarm();
  constexpr BuildingType kMix[] = {BuildingType::GunTower, BuildingType::Tank,
                                   BuildingType::Launcher, BuildingType::PowerStation,
                                   BuildingType::Truck,    BuildingType::Mine};
  for (int cell = 0; cell < kCells; ++cell)
    placeDue(cell, scene == Scene::MixedBase ? kMix[cell % 6] : BuildingType::Tank);
  switch (scene) {
    case Scene::TankVolley: fillPoolWithShards(); break;
    case Scene::MixedBase: fillPoolWithEveryKind(); break;
    case Scene::MissileStorm: fillPoolWithMissiles(); break;
  }
  // A building selected, so the HUD draws its panel too.
  game.uiMode = UiMode::Selected;
  game.selectedSlot = 3;
  headless::setMouse(300, 300);
  saved = World{.state = game, .fleet = invaders, .pool = projectiles, .base = buildings};
}

void restoreScene() {
  game = saved.state;
  invaders = saved.fleet;
  projectiles = saved.pool;
  buildings = saved.base;
  headless::takeSounds();  // keeps the record from filling up
}

template <typename Step>
void timeFrames(benchmark::State& state, Step step) {
  const auto scene = static_cast<Scene>(state.range(0));
  setUpScene(scene);
  for (auto _ : state) {
    restoreScene();
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  constexpr const char* kLabels[] = {"19 tanks, pool of shards", "mixed base, every kind",
                                     "19 tanks, pool of missiles"};
  state.SetLabel(kLabels[state.range(0)]);
}

void updateOnly(benchmark::State& state) {
  timeFrames(state, [] { updateFrame(game.gameWindow); });
}

void drawOnly(benchmark::State& state) {
  timeFrames(state, [] { drawFrame(game.gameWindow); });
}

void wholeFrame(benchmark::State& state) {
  timeFrames(state, [] {
    updateFrame(game.gameWindow);
    drawFrame(game.gameWindow);
  });
}

void scenes(benchmark::internal::Benchmark* b) {
  b->Arg(static_cast<int64_t>(Scene::TankVolley));
  b->Arg(static_cast<int64_t>(Scene::MixedBase));
  b->Arg(static_cast<int64_t>(Scene::MissileStorm));
  b->UseManualTime();
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(updateOnly)->Apply(scenes);
BENCHMARK(drawOnly)->Apply(scenes);
BENCHMARK(wholeFrame)->Apply(scenes);

int main(int argc, char** argv) {
  game.gameWindow = createGameWindow(false);
  openWindow(game.gameWindow, 640, 480, "Vexmarch");
  loadSounds();
  loadSprites();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  releaseSprites();
  releaseSounds();
  destroyGameWindow(game.gameWindow);
  return 0;
}
