#include "sim/script.h"

#include <array>
#include <charconv>
#include <limits>
#include <sstream>

#include "shell/shell.h"
#include "sim/decimal.h"

namespace {

struct KeyName {
  const char* name;
  int code;  // the kit's key number, or -1 / -2 for the left / right button
};

constexpr int kLeftButton = -1;
constexpr int kRightButton = -2;

constexpr std::array<KeyName, 6> kKeyNames{{
    {.name = "left", .code = kLeftButton},
    {.name = "right", .code = kRightButton},
    {.name = "space", .code = static_cast<int>(KeyCode::Space)},
    {.name = "escape", .code = static_cast<int>(KeyCode::Escape)},
    {.name = "q", .code = static_cast<int>(KeyCode::Q)},
    {.name = "s", .code = static_cast<int>(KeyCode::S)},
}};

struct FieldInfo {
  Field field;
  const char* name;
  bool isFloat;
  long long min;  // for integer fields: the values that fit
  long long max;
};

constexpr long long kS32Min = std::numeric_limits<int32_t>::min();
constexpr long long kS32Max = std::numeric_limits<int32_t>::max();

// uiMode and placeType hold enums, selectedSlot a building slot: only their values fit.
constexpr std::array<FieldInfo, 20> kFields{{
    {.field = Field::DescentFrames, .name = "descentFrames", .isFloat = false, .min = kS32Min, .max = kS32Max},
    {.field = Field::NextFleetDy, .name = "nextFleetDy", .isFloat = true, .min = 0, .max = 0},
    {.field = Field::NextFleetDx, .name = "nextFleetDx", .isFloat = true, .min = 0, .max = 0},
    {.field = Field::FleetDx, .name = "fleetDx", .isFloat = true, .min = 0, .max = 0},
    {.field = Field::FleetDy, .name = "fleetDy", .isFloat = true, .min = 0, .max = 0},
    {.field = Field::FrameRate, .name = "frameRate", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::Wave, .name = "wave", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::Money, .name = "money", .isFloat = false, .min = 0, .max = 65535},
    {.field = Field::Lives, .name = "lives", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::UiMode, .name = "uiMode", .isFloat = false, .min = 0, .max = 2},
    {.field = Field::PlaceType, .name = "placeType", .isFloat = false, .min = 0, .max = 6},
    {.field = Field::PlaceX, .name = "placeX", .isFloat = true, .min = 0, .max = 0},
    {.field = Field::PrevLeftDown, .name = "prevLeftDown", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::PrevRightDown, .name = "prevRightDown", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::SelectedSlot, .name = "selectedSlot", .isFloat = false, .min = 0, .max = 31},
    {.field = Field::Research, .name = "research", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::SoundOn, .name = "soundOn", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::TitlePrevLeftDown, .name = "titlePrevLeftDown", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::OverPrevLeftDown, .name = "overPrevLeftDown", .isFloat = false, .min = 0, .max = 255},
    {.field = Field::PrevSoundKeyDown, .name = "prevSoundKeyDown", .isFloat = false, .min = 0, .max = 255},
}};

constexpr bool fieldRowsInOrder() {
  for (size_t i = 0; i < kFields.size(); ++i)
    if (static_cast<size_t>(kFields[i].field) != i) return false;
  return true;
}
static_assert(fieldRowsInOrder(), "field row i must be field i");

bool parseInteger(const std::string& word, long long& value) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool parseFloat(const std::string& word, float& value) {
  const char* end = word.data() + word.size();
#if defined(__cpp_lib_to_chars)
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  return ec == std::errc() && ptr == end;
#else
  return readFloat(word.data(), end, value);  // the same reading, where the library lacks it
#endif
}

// Checks one line's words; an empty result means the command is good.
std::string parseLine(const std::vector<std::string>& w, Command& c) {
  const std::string& name = w[0];
  const size_t args = w.size() - 1;
  auto wantArgs = [&](size_t n) -> std::string {
    return args == n ? "" : "'" + name + "' takes " + std::to_string(n) + " argument(s)";
  };
  if (name == "mouse") {
    c.op = Op::Mouse;
    if (auto e = wantArgs(2); !e.empty()) return e;
    if (!parseInteger(w[1], c.a) || !parseInteger(w[2], c.b) || c.a < kS32Min || c.a > kS32Max ||
        c.b < kS32Min || c.b > kS32Max)
      return "mouse takes two integers";
    return "";
  }
  if (name == "press" || name == "release") {
    c.op = name == "press" ? Op::Press : Op::Release;
    if (auto e = wantArgs(1); !e.empty()) return e;
    for (const KeyName& key : kKeyNames)
      if (w[1] == key.name) {
        c.a = key.code;
        return "";
      }
    return "unknown key or button '" + w[1] + "'";
  }
  if (name == "frames") {
    c.op = Op::Frames;
    if (auto e = wantArgs(1); !e.empty()) return e;
    if (!parseInteger(w[1], c.a) || c.a < 1) return "frames takes a whole number of at least 1";
    return "";
  }
  if (name == "quit" || name == "clearfleet") {
    c.op = name == "quit" ? Op::Quit : Op::ClearFleet;
    return wantArgs(0);
  }
  if (name == "dump") {
    if (args == 0) {
      c.op = Op::Dump;
      return "";
    }
    c.op = Op::DumpDraws;
    if (args == 1 && w[1] == "draws") return "";
    return "dump takes nothing or 'draws'";
  }
  if (name == "set") {
    c.op = Op::Set;
    if (args < 2) return "set takes a field and a value";
    const FieldInfo* info = nullptr;
    for (const FieldInfo& f : kFields)
      if (w[1] == f.name) info = &f;
    if (!info) return "unknown field '" + w[1] + "'";
    c.field = info->field;
    if (info->field == Field::Research) {
      if (args != 3) return "set research takes an index and a value";
      if (!parseInteger(w[2], c.a) || c.a < 0 || c.a >= kResearchItems)
        return "research index '" + w[2] + "' is not 0..5";
      if (!parseInteger(w[3], c.b) || c.b < info->min || c.b > info->max)
        return "value '" + w[3] + "' does not fit research";
      return "";
    }
    if (args != 2) return "set " + w[1] + " takes one value";
    if (info->isFloat)
      return parseFloat(w[2], c.value) ? "" : "value '" + w[2] + "' does not fit " + w[1];
    if (!parseInteger(w[2], c.a) || c.a < info->min || c.a > info->max)
      return "value '" + w[2] + "' does not fit " + w[1];
    return "";
  }
  return "unknown command '" + name + "'";
}

}  // namespace

bool parseScript(std::istream& in, std::vector<Command>& commands, std::string& error) {
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    Command c{.op = Op::Quit, .line = line};
    if (const std::string problem = parseLine(w, c); !problem.empty()) {
      error = "script line " + std::to_string(line) + ": " + problem;
      return false;
    }
    commands.push_back(c);
  }
  return true;
}

void applySet(const Command& c) {
  const auto u8 = static_cast<uint8_t>(c.a);
  switch (c.field) {
    case Field::DescentFrames: game.descentFrames = static_cast<int32_t>(c.a); break;
    case Field::NextFleetDy: game.nextFleetDy = c.value; break;
    case Field::NextFleetDx: game.nextFleetDx = c.value; break;
    case Field::FleetDx: game.fleetDx = c.value; break;
    case Field::FleetDy: game.fleetDy = c.value; break;
    case Field::FrameRate: game.frameRate = u8; break;
    case Field::Wave: game.wave = u8; break;
    case Field::Money: game.money = static_cast<uint16_t>(c.a); break;
    case Field::Lives: game.lives = u8; break;
    case Field::UiMode: game.uiMode = static_cast<UiMode>(u8); break;
    case Field::PlaceType: game.placeType = static_cast<BuildingType>(u8); break;
    case Field::PlaceX: game.placeX = c.value; break;
    case Field::PrevLeftDown: game.prevLeftDown = u8; break;
    case Field::PrevRightDown: game.prevRightDown = u8; break;
    case Field::SelectedSlot: game.selectedSlot = u8; break;
    case Field::Research: game.research[c.a] = static_cast<uint8_t>(c.b); break;
    case Field::SoundOn: game.soundOn = u8; break;
    case Field::TitlePrevLeftDown: game.titlePrevLeftDown = u8; break;
    case Field::OverPrevLeftDown: game.overPrevLeftDown = u8; break;
    case Field::PrevSoundKeyDown: game.prevSoundKeyDown = u8; break;
  }
}
