#include "sim/script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "ground/ground.h"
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
// descentFrames only ever counts down to 0, so a negative count would never end.
constexpr std::array<FieldInfo, 20> kFields{{
    {.field = Field::DescentFrames, .name = "descentFrames", .isFloat = false, .min = 0, .max = kS32Max},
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

// The words of a line that a command can use; `count` counts them all.
constexpr size_t kMaxWords = 5;
struct Words {
  std::array<std::string_view, kMaxWords> w{};
  size_t count = 0;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

Words splitWords(std::string_view line) {
  Words words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size()) break;
    const size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    if (words.count < kMaxWords) words.w[words.count] = line.substr(start, at - start);
    ++words.count;
  }
  return words;
}

bool parseInteger(std::string_view word, long long& value) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Only finite values: the game's floats never hold anything else.
bool parseFloat(std::string_view word, float& value) {
  const char* end = word.data() + word.size();
#if defined(__cpp_lib_to_chars)
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end) return false;
#else
  if (!readFloat(word.data(), end, value)) return false;  // the same reading, where the library lacks it
#endif
  return std::isfinite(value);
}

std::string quoted(std::string_view word) {
  std::string out(1, '\'');
  out += printable(word);
  out += '\'';
  return out;
}

// Checks one line's words; an empty result means the command is good.
std::string parseCommand(const Words& words, Command& c) {
  const std::string_view name = words.w[0];
  const size_t args = words.count - 1;
  const auto& w = words.w;
  auto wantArgs = [&](size_t n) -> std::string {
    return args == n ? "" : quoted(name) + " takes " + std::to_string(n) + " argument(s)";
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
    return "unknown key or button " + quoted(w[1]);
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
    if (!info) return "unknown field " + quoted(w[1]);
    c.field = info->field;
    if (info->field == Field::Research) {
      if (args != 3) return "set research takes an index and a value";
      if (!parseInteger(w[2], c.a) || c.a < 0 || c.a >= kResearchItems)
        return "research index " + quoted(w[2]) + " is not 0..5";
      if (!parseInteger(w[3], c.b) || c.b < info->min || c.b > info->max)
        return "value " + quoted(w[3]) + " does not fit research";
      return "";
    }
    if (args != 2) return "set " + std::string(w[1]) + " takes one value";
    if (info->isFloat)
      return parseFloat(w[2], c.value) ? "" : "value " + quoted(w[2]) + " does not fit " + info->name;
    if (!parseInteger(w[2], c.a) || c.a < info->min || c.a > info->max)
      return "value " + quoted(w[2]) + " does not fit " + info->name;
    return "";
  }
  return "unknown command " + quoted(name);
}

// Numbers are packed seven bits a byte, low bits first; signed ones zigzagged so that
// small negative numbers stay short.
void packUnsigned(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

void packSigned(std::vector<uint8_t>& out, long long v) {
  const uint64_t u = static_cast<uint64_t>(v);
  packUnsigned(out, (u << 1) ^ (v < 0 ? ~uint64_t{0} : 0));
}

uint64_t unpackUnsigned(const std::vector<uint8_t>& in, size_t& at) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = in[at++];
    v |= static_cast<uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return v;
  }
}

long long unpackSigned(const std::vector<uint8_t>& in, size_t& at) {
  const uint64_t u = unpackUnsigned(in, at);
  return static_cast<long long>((u >> 1) ^ (0 - (u & 1)));
}

bool isFloatField(Field field) { return kFields[static_cast<size_t>(field)].isFloat; }

void pack(Script& script, const Command& c) {
  std::vector<uint8_t>& out = script.packed;
  out.push_back(static_cast<uint8_t>(c.op));
  switch (c.op) {
    case Op::Mouse:
      packSigned(out, c.a);
      packSigned(out, c.b);
      break;
    case Op::Press:
    case Op::Release: packSigned(out, c.a); break;
    case Op::Frames: packUnsigned(out, static_cast<uint64_t>(c.a)); break;
    case Op::Set: {
      out.push_back(static_cast<uint8_t>(c.field));
      if (c.field == Field::Research) {
        packSigned(out, c.a);
        packSigned(out, c.b);
      } else if (isFloatField(c.field)) {
        uint8_t bytes[sizeof c.value];
        std::memcpy(bytes, &c.value, sizeof bytes);
        out.insert(out.end(), bytes, bytes + sizeof bytes);
      } else {
        packSigned(out, c.a);
      }
      break;
    }
    case Op::Quit:
    case Op::ClearFleet:
    case Op::Dump:
    case Op::DumpDraws: break;
  }
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
  }
  return out;
}

bool parseScriptLine(std::string_view line, int number, Script& script, std::string& error) {
  std::string problem;
  Command c;
  if (line.size() > kMaxScriptLineBytes) {
    problem = "longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
  } else {
    const Words words = splitWords(line);
    if (words.count == 0 || words.w[0][0] == '#') return true;
    problem = parseCommand(words, c);
  }
  if (!problem.empty()) {
    error = "script line " + std::to_string(number) + ": " + problem;
    return false;
  }
  pack(script, c);
  return true;
}

bool parseScript(std::string_view text, Script& script, std::string& error) {
  int number = 1;
  for (size_t start = 0; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!parseScriptLine(text.substr(start, end - start), number, script, error)) return false;
    start = end + 1;
  }
  return true;
}

bool nextCommand(const Script& script, size_t& at, Command& c) {
  const std::vector<uint8_t>& in = script.packed;
  if (at >= in.size()) return false;
  c = Command{};
  c.op = static_cast<Op>(in[at++]);
  switch (c.op) {
    case Op::Mouse:
      c.a = unpackSigned(in, at);
      c.b = unpackSigned(in, at);
      break;
    case Op::Press:
    case Op::Release: c.a = unpackSigned(in, at); break;
    case Op::Frames: c.a = static_cast<long long>(unpackUnsigned(in, at)); break;
    case Op::Set:
      c.field = static_cast<Field>(in[at++]);
      if (c.field == Field::Research) {
        c.a = unpackSigned(in, at);
        c.b = unpackSigned(in, at);
      } else if (isFloatField(c.field)) {
        std::memcpy(&c.value, &in[at], sizeof c.value);
        at += sizeof c.value;
      } else {
        c.a = unpackSigned(in, at);
      }
      break;
    case Op::Quit:
    case Op::ClearFleet:
    case Op::Dump:
    case Op::DumpDraws: break;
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
