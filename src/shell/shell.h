// The game shell: the types every subsystem shares, the one GameState record, the
// sprite and sound catalogue, the input and drawing adapters, the random source and
// the screens. Game code outside src/shell reads input, draws and plays sounds only
// through what this header offers.
#pragma once

#include <array>
#include <cstdint>

struct GameWindow;
struct Picture;
struct SoundSample;

enum class BuildingType : uint8_t { None, GunTower, Mine, Launcher, Tank, PowerStation, Truck };
constexpr int kBuildingTypes = 7;

enum class ProjectileKind : uint8_t {
  Free, Bullet, Missile, Beam, BlastFlash, FreezeShard, AcidDrop, AcidFlash, DischargeFlash
};

enum class UpgradeId : uint8_t { Free, Damage, Reload, Drill, Radius, Range, Freeze, Time, Bunker };

enum class ResearchId : uint8_t { Gravity, Triple, FreezeResearch, Pierce, AcidUp, Discharge };
constexpr int kResearchItems = 6;

enum class UiMode : uint8_t { Idle, Placing, Selected };

enum class SpriteId : uint8_t {
  Invader1, Invader1b, GunTower, Life, Damage, Reload, Sell, Mine, Drill, Tank,
  Launcher, Range, Radius, Freeze, Power, Time, Invader2, Invader2b, Triple, Gravity,
  FreezeResearch, Pierce, Truck, AcidUp, Invader3, Invader3b, Invader4, Invader4b, Bunker,
  Discharge
};
constexpr int kSprites = 30;

enum class SoundId : uint8_t {
  Laser, Gun, Boom, Missile, MisBoom, Select, Cancel, NoMoney, Mine, Land, Place, Sell,
  Upgrade, Power, Acid, TruckShoot, Research, Save
};
constexpr int kSounds = 18;

// The kit's key numbers for the four keys the game reads.
enum class KeyCode : int { Space = 4, Escape = 24, Q = 41, S = 43 };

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

constexpr uint16_t kMoneyCap = 160;
constexpr uint8_t kStartLives = 20;

inline bool owns(ResearchId id) { return game.research[static_cast<int>(id)] != 0; }

// New-game reset of the base values (the tables are cleared by newGame).
void resetBaseState();

// The game's pseudo-random sequence: 0..32767, the same on every platform and run.
struct RandomSource {
  uint32_t state = 1;
  int draw();
};

// A draw from the game's one sequence, which starts with the process.
int drawRandom();

// Catalogue.
void loadSounds();
void loadSprites();
void releaseSounds();
void releaseSprites();
void playSound(SoundId id);
void toggleSound();

// Input adapters.
bool isKeyDown(KeyCode code);
bool isMouseDown(uint8_t button);  // 0 left, anything else right
float mouseX();
float mouseY();
bool isMouseIn(float x1, float y1, float x2, float y2);  // all four edges inclusive

// Drawing adapters; a sprite is the 16x16 top-left of its picture doubled to 32x32.
void drawSprite(SpriteId id, float x, float y);
void drawSpriteAlpha(SpriteId id, float x, float y, float alpha);
void drawSpriteTinted(SpriteId id, float x, float y, float r, float g, float b, float a);
void drawBox(float x1, float y1, float x2, float y2, float r, float g, float b, float a);
void drawSegment(float x1, float y1, float x2, float y2, float r, float g, float b, float a);

// Screens and the frame.
// False when no window could be opened: the program then ends with a message.
bool startUp(const char* commandLine);
void runTitle(GameWindow* window);
void shutDown();
void runGame(GameWindow* window);
void newGame();
void updateFrame(GameWindow* window);
void drawFrame(GameWindow* window);
// Space held gives the 60 cap, otherwise 30; the window changes only with frameRate.
void fastForwardCheck();
