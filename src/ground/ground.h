// The ground floor every subsystem stands on: the shared types, the one GameState
// record, the sound catalogue, the input and drawing adapters and the random source.
// The subsystems read input, draw and play sounds only through what this header
// offers. The screens that run the game sit above them, in screens/screens.h.
#pragma once

#include <array>
#include <cstdint>

#include "kit/field.h"
#include "kit/keys.h"

struct GameWindow;
struct Picture;
struct SoundSample;

// Count is no type but how many there are, None included, and stays last: every table
// by type has that many rows, so a type added before it stops the build at each table
// and at each switch over types (none has a default) until the type is given its place.
enum class BuildingType : uint8_t { None, GunTower, Mine, Launcher, Tank, PowerStation, Truck, Count };
constexpr int kBuildingTypes = static_cast<int>(BuildingType::Count);

enum class ProjectileKind : uint8_t {
  Free, Bullet, Missile, Beam, BlastFlash, FreezeShard, AcidDrop, AcidFlash, DischargeFlash
};

// Each enum below that ends in Count is counted the same way.
enum class UpgradeId : uint8_t { Free, Damage, Reload, Drill, Radius, Range, Freeze, Time, Bunker, Count };
constexpr int kUpgradeIds = static_cast<int>(UpgradeId::Count);

enum class ResearchId : uint8_t { Gravity, Triple, FreezeResearch, Pierce, AcidUp, Discharge, Count };
constexpr int kResearchItems = static_cast<int>(ResearchId::Count);

enum class UiMode : uint8_t { Idle, Placing, Selected, Count };
constexpr int kUiModes = static_cast<int>(UiMode::Count);

enum class SpriteId : uint8_t {
  Invader1, Invader1b, GunTower, Life, Damage, Reload, Sell, Mine, Drill, Tank,
  Launcher, Range, Radius, Freeze, Power, Time, Invader2, Invader2b, Triple, Gravity,
  FreezeResearch, Pierce, Truck, AcidUp, Invader3, Invader3b, Invader4, Invader4b, Bunker,
  Discharge, Count
};
constexpr int kSprites = static_cast<int>(SpriteId::Count);

enum class SoundId : uint8_t {
  Laser, Gun, Boom, Missile, MisBoom, Select, Cancel, NoMoney, Mine, Land, Place, Sell,
  Upgrade, Power, Acid, TruckShoot, Research, Save, Count
};
constexpr int kSounds = static_cast<int>(SoundId::Count);

// Every value of the game outside the three slot tables, in the order of the design.
struct GameState {
  int32_t descentFrames = 0;
  float nextFleetDy = 0;
  float nextFleetDx = 0;
  float fleetDx = 0;
  float fleetDy = 0;
  GameWindow* gameWindow = nullptr;
  uint8_t frameRate = 0;
  uint8_t wave = 0;
  uint16_t money = 0;
  uint8_t lives = 0;
  UiMode uiMode = UiMode::Idle;
  BuildingType placeType = BuildingType::None;
  float placeX = 0;
  uint8_t prevLeftDown = 0;
  uint8_t prevRightDown = 0;
  uint8_t selectedSlot = 0;
  std::array<uint8_t, kResearchItems> research{};
  uint8_t soundOn = 0;
  std::array<SoundSample*, kSounds> sounds{};
  std::array<Picture*, kSprites> sprites{};
  std::array<Picture*, 4> titlePictures{};
  uint8_t titlePrevLeftDown = 0;
  uint8_t overPrevLeftDown = 0;
  uint8_t prevSoundKeyDown = 1;  // an S key held at start-up does not toggle
};

extern GameState game;

// The row of nineteen cells above the ground line where buildings stand, on the field
// of kit/field.h, which fills the window.
constexpr float kCellWidth = 32;
constexpr float kFirstCellX = 16;    // cells have left edges 16 + 32k for k = 0..18
constexpr float kLastCellX = 592;
constexpr float kCellCentre = kCellWidth / 2;  // from the left edge: where a building's reach is measured
constexpr float kBuildingTop = 412;  // a building covers x..x+32 by 412..444; its shots leave here
constexpr float kGroundTop = 444;    // the ground line lies at 444..446, under the buildings

constexpr uint8_t kNormalFrameRate = 30;
constexpr uint8_t kFastFrameRate = 60;  // while Space is held

// What a new game starts with; the wave is the one before the first wave the game plays.
struct NewGameStart {
  uint8_t lives;
  uint16_t money;
  uint8_t wave;
  uint8_t frameRate;
};
constexpr NewGameStart kNewGameStart{.lives = 20, .money = 15, .wave = 4, .frameRate = kNormalFrameRate};

inline bool owns(ResearchId id) { return game.research[static_cast<int>(id)] != 0; }

// New-game reset of the base values (the tables are cleared by newGame).
void resetBaseState();

// The money rule: every income stops at the cap, whatever would pass it is lost, and
// nothing is bought that the money does not cover.
constexpr uint16_t kMoneyCap = 160;
void earnMoney(int amount);
bool canAfford(int price);
bool spendMoney(int price);  // takes the price if it is covered, otherwise takes nothing

// The game's pseudo-random sequence: 0..32767, the same on every platform and run.
struct RandomSource {
  uint32_t state = 1;
  int draw();
};

// A draw from the game's one sequence, which starts with the process.
int drawRandom();

// Catalogue.
void playSound(SoundId id);
void toggleSound();

// Input adapters.
bool isKeyDown(KeyCode code);
bool isMouseDown(uint8_t button);  // 0 left, anything else right
float mouseX();
float mouseY();
bool isMouseIn(float x1, float y1, float x2, float y2);  // all four edges inclusive

// Drawing adapters; a sprite is the 16x16 top-left of its picture doubled to 32x32.
struct Colour {
  float r, g, b, a;
};
void drawSprite(SpriteId id, float x, float y);
void drawSpriteAlpha(SpriteId id, float x, float y, float alpha);
void drawSpriteTinted(SpriteId id, float x, float y, const Colour& tint);
void drawBox(float x1, float y1, float x2, float y2, const Colour& c);
void drawSegment(float x1, float y1, float x2, float y2, const Colour& c);
