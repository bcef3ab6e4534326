// The GameState fields that a script may set and that every dump writes, in the dump's
// order: each row names the field, says where it lives (its type is the member's own)
// and which whole values a script may give it. `set`, the script check and the dump
// all walk this one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/base.h"
#include "ground/ground.h"

// Where a field lives: a member of the one GameState, of one of these types.
using FieldPlace =
    std::variant<int32_t GameState::*, uint8_t GameState::*, uint16_t GameState::*,
                 float GameState::*, UiMode GameState::*, BuildingType GameState::*,
                 std::array<uint8_t, kResearchItems> GameState::*>;

struct StateField {
  const char* name;
  FieldPlace place;
  long long min = 0;  // whole values that fit; for a list, each item's. Floats: any finite value
  long long max = 0;
};

constexpr long long kU8Max = std::numeric_limits<uint8_t>::max();
constexpr long long kU16Max = std::numeric_limits<uint16_t>::max();
constexpr long long kS32Max = std::numeric_limits<int32_t>::max();

// uiMode and placeType hold enums, selectedSlot a building slot: only their values fit.
// descentFrames only ever counts down to 0, so a negative count would never end.
constexpr auto kStateFields = std::to_array<StateField>({
    {.name = "descentFrames", .place = &GameState::descentFrames, .min = 0, .max = kS32Max},
    {.name = "nextFleetDy", .place = &GameState::nextFleetDy},
    {.name = "nextFleetDx", .place = &GameState::nextFleetDx},
    {.name = "fleetDx", .place = &GameState::fleetDx},
    {.name = "fleetDy", .place = &GameState::fleetDy},
    {.name = "frameRate", .place = &GameState::frameRate, .min = 0, .max = kU8Max},
    {.name = "wave", .place = &GameState::wave, .min = 0, .max = kU8Max},
    {.name = "money", .place = &GameState::money, .min = 0, .max = kU16Max},
    {.name = "lives", .place = &GameState::lives, .min = 0, .max = kU8Max},
    {.name = "uiMode", .place = &GameState::uiMode, .min = 0, .max = kUiModes - 1},
    {.name = "placeType", .place = &GameState::placeType, .min = 0, .max = kBuildingTypes - 1},
    {.name = "placeX", .place = &GameState::placeX},
    {.name = "prevLeftDown", .place = &GameState::prevLeftDown, .min = 0, .max = kU8Max},
    {.name = "prevRightDown", .place = &GameState::prevRightDown, .min = 0, .max = kU8Max},
    {.name = "selectedSlot", .place = &GameState::selectedSlot, .min = 0, .max = kBuildingSlots - 1},
    {.name = "research", .place = &GameState::research, .min = 0, .max = kU8Max},
    {.name = "soundOn", .place = &GameState::soundOn, .min = 0, .max = kU8Max},
    {.name = "titlePrevLeftDown", .place = &GameState::titlePrevLeftDown, .min = 0, .max = kU8Max},
    {.name = "overPrevLeftDown", .place = &GameState::overPrevLeftDown, .min = 0, .max = kU8Max},
    {.name = "prevSoundKeyDown", .place = &GameState::prevSoundKeyDown, .min = 0, .max = kU8Max},
});

// A command names its row in one byte.
static_assert(kStateFields.size() <= std::numeric_limits<uint8_t>::max());

constexpr bool isFloatField(const StateField& field) {
  return std::holds_alternative<float GameState::*>(field.place);
}

// The research flags: the one field whose `set` takes an index and a value.
constexpr bool isListField(const StateField& field) {
  return std::holds_alternative<std::array<uint8_t, kResearchItems> GameState::*>(field.place);
}

// The row named `name`, or the table's size when none is.
constexpr uint8_t findField(std::string_view name) {
  uint8_t i = 0;
  while (i < kStateFields.size() && name != kStateFields[i].name) ++i;
  return i;
}

template <typename Whole>
constexpr bool rangeFits(long long min, long long max) {
  if constexpr (std::is_enum_v<Whole>) {
    return rangeFits<std::underlying_type_t<Whole>>(min, max);
  } else {
    return std::numeric_limits<Whole>::min() <= min && min <= max &&
           max <= std::numeric_limits<Whole>::max();
  }
}

// Every whole range fits the type that holds it, so a checked `set` never wraps.
constexpr bool rangesFitTheirFields() {
  for (const StateField& field : kStateFields) {
    const bool fits = std::visit(
        [&](auto member) {
          using Held = std::remove_cvref_t<decltype(std::declval<GameState&>().*member)>;
          if constexpr (std::is_same_v<Held, float>) {
            return field.min == 0 && field.max == 0;
          } else if constexpr (std::is_class_v<Held>) {
            return rangeFits<typename Held::value_type>(field.min, field.max);
          } else {
            return rangeFits<Held>(field.min, field.max);
          }
        },
        field.place);
    if (!fits) return false;
  }
  return true;
}
static_assert(rangesFitTheirFields(), "a field's range must fit the type that holds it");
