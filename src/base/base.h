// The base: the 32-slot building table, prices and starting values, buying,
// placing, selecting and selling, upgrades and research, and the HUD.
#pragma once

#include <array>
#include <cstdint>

#include "ground/ground.h"

struct Building {
  float x;                // left edge of the cell: 16, 48, ..., 592
  BuildingType type;      // None = free slot
  uint16_t cooldown;
  std::array<UpgradeId, 10> upgrades;
  uint8_t upgradePrice;
  uint8_t power;
  float range;
  uint16_t effectFrames;
  uint16_t reload;
  uint16_t boostFrames;
  uint16_t boost;         // at most 10
};

constexpr int kBuildingSlots = 32;
constexpr int kUpgradeEntries = 10;
extern std::array<Building, kBuildingSlots> buildings;

uint8_t buildPrice(BuildingType type);
SpriteId buildingSprite(BuildingType type);

// Placement and selling.
void updateBaseInput();
BuildingType buildButtonAt();
bool isCellFree(float x);
void placeBuilding(float x, BuildingType type);
int buildingAt();  // slot + 1, 0 = none
void sellSelected();

// Upgrades and research.
void buyUpgrade(UpgradeId id);
int researchButtonAt();  // ResearchId + 1, 0 = none
void buyResearch(ResearchId id);  // 160 money, or nomoney

// Drawing.
void drawBuildings();
void drawHud();
