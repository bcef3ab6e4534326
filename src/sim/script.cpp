/*
 * Turns script text into a packed byte string and back into commands. A line is split into words,
 * checked by parseCommand into a Command and appended by pack; nextCommand later reads the bytes
 * in the order pack wrote them, and applySet stores a `set` in the game state. The bytes carry no
 * lengths or marks between commands, so pack and nextCommand must change together, and a read
 * position must be 0 or one that nextCommand left behind. Ranges are checked only while parsing;
 * the later steps cast without looking again.
 */
#include "sim/script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <variant>

#include "ground/ground.h"
#include "sim/decimal.h"
#include "sim/state_fields.h"
#include "system/system.h"

namespace {

constexpr long long kS32Min = std::numeric_limits<int32_t>::min();

// The words of a line that a command can use; `count` counts them all.
constexpr size_t kMaxWords = 5;
struct Words {
  std::array<std::string_view, kMaxWords> w{};
  size_t count = 0;
};

// A carriage return counts as blank, so a script with CRLF line ends reads like one with plain
// newlines.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

Words splitWords(std::string_view line) {
  Words words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    // Without this, blanks at the end of a line would count as one more, empty word.
    if (at == line.size()) break;
    const size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    if (words.count < kMaxWords) words.w[words.count] = line.substr(start, at - start);
    // Words beyond the array are still counted, so a line with too many fails its argument check
    // instead of passing with its tail cut off.
    ++words.count;
  }
  return words;
}

// The whole word must be the number: "12x" stops short of the end and is refused, as is a number
// too large for long long. After a refusal the value may still have been changed.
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
  // from_chars also accepts "inf" and "nan", so they are turned away here.
  return std::isfinite(value);
}

std::string quoted(std::string_view word) {
  std::string out(1, '\'');
  out += printableBytes(word);
  out += '\'';
  return out;
}

// Checks one line's words; an empty result means the command is good.
std::string parseCommand(const Words& words, Command& c) {
  const std::string_view name = words.w[0];
  // Needs at least one word; parseScriptLine returns on blank lines before it gets here.
  const size_t args = words.count - 1;
  const auto& w = words.w;
  auto wantArgs = [&](size_t n) -> std::string {
    return args == n ? "" : quoted(name) + " takes " + std::to_string(n) + " argument(s)";
  };
  if (name == "mouse") {
    c.op = Op::Mouse;
    if (auto e = wantArgs(2); !e.empty()) return e;
    // Both must fit 32 bits because the program casts them to int when it moves the mouse.
    if (!parseInteger(w[1], c.a) || !parseInteger(w[2], c.b) || c.a < kS32Min || c.a > kS32Max ||
        c.b < kS32Min || c.b > kS32Max)
      return "mouse takes two integers";
    return "";
  }
  if (name == "press" || name == "release") {
    c.op = name == "press" ? Op::Press : Op::Release;
    if (auto e = wantArgs(1); !e.empty()) return e;
    if (w[1] == kLeftButtonName) {
      c.a = kLeftButton;
      return "";
    }
    if (w[1] == kRightButtonName) {
      c.a = kRightButton;
      return "";
    }
    for (const KeyName& key : kKeys)
      if (w[1] == key.name) {
        c.a = static_cast<int>(key.code);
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
    c.field = findField(w[1]);
    // findField answers with the table's size for an unknown name, so this test must come before
    // the row is used.
    if (c.field == kStateFields.size()) return "unknown field " + quoted(w[1]);
    const StateField& field = kStateFields[c.field];
    if (isListField(field)) {
      if (args != 3) return "set " + std::string(w[1]) + " takes an index and a value";
      if (!parseInteger(w[2], c.a) || c.a < 0 || c.a >= kResearchItems)
        return std::string(w[1]) + " index " + quoted(w[2]) + " is not 0.." +
               std::to_string(kResearchItems - 1);
      if (!parseInteger(w[3], c.b) || c.b < field.min || c.b > field.max)
        return "value " + quoted(w[3]) + " does not fit " + field.name;
      return "";
    }
    if (args != 2) return "set " + std::string(w[1]) + " takes one value";
    // Float rows keep min and max at 0, so they must branch off before the whole-number check
    // below, which would refuse everything but 0.
    if (isFloatField(field))
      return parseFloat(w[2], c.value) ? "" : "value " + quoted(w[2]) + " does not fit " + field.name;
    if (!parseInteger(w[2], c.a) || c.a < field.min || c.a > field.max)
      return "value " + quoted(w[2]) + " does not fit " + field.name;
    return "";
  }
  return "unknown command " + quoted(name);
}

// Numbers are packed seven bits a byte, low bits first; signed ones zigzagged so that
// small negative numbers stay short.
void packUnsigned(std::vector<uint8_t>& out, uint64_t v) {
  // The top bit of a byte says that more follow. 300 becomes 0xAC (its low seven bits, 0x2C, with
  // the top bit set) and then 0x02; anything below 128 takes one byte.
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

void packSigned(std::vector<uint8_t>& out, long long v) {
  const uint64_t u = static_cast<uint64_t>(v);
  // The sign moves to the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3, so -64 to 63 fit in one
  // byte.
  packUnsigned(out, (u << 1) ^ (v < 0 ? ~uint64_t{0} : 0));
}

// The number ends at the first byte with a clear top bit, and `at` is left on the byte after it.
// `at` must start on a number's first byte.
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
  // An odd number was negative, so its half is inverted: 3 gives 1 with all bits flipped, which is
  // -2.
  return static_cast<long long>((u >> 1) ^ (0 - (u & 1)));
}

// Writes the op byte, then only the operands that op uses. For `set` the row number comes first,
// since the reader needs the row's type to know what follows.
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
      out.push_back(c.field);
      const StateField& field = kStateFields[c.field];
      if (isListField(field)) {
        packSigned(out, c.a);
        packSigned(out, c.b);
      } else if (isFloatField(field)) {
        uint8_t bytes[sizeof c.value];
        // The float's own bytes are stored, so it comes back bit for bit.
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

// Blank lines and lines whose first word starts with '#' succeed and add nothing. A refused line
// leaves the script as it was.
bool parseScriptLine(std::string_view line, int number, Script& script, std::string& error) {
  std::string problem;
  Command c;
  if (line.size() > kMaxScriptLineBytes) {
    problem = "longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
  } else {
    const Words words = splitWords(line);
    // The count is tested first because the first word of a blank line is empty and has no first
    // character.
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

// Stops at the first bad line, with the commands before it already packed. A last line without a
// newline is still read, and a newline at the very end does not make an extra line.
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
  // Callers may reuse one Command for the whole script, so what the previous command left is
  // cleared first.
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
    case Op::Set: {
      c.field = in[at++];
      const StateField& field = kStateFields[c.field];
      if (isListField(field)) {
        c.a = unpackSigned(in, at);
        c.b = unpackSigned(in, at);
      } else if (isFloatField(field)) {
        // Copied rather than read through a float pointer, as the bytes may lie at any alignment.
        std::memcpy(&c.value, &in[at], sizeof c.value);
        at += sizeof c.value;
      } else {
        c.a = unpackSigned(in, at);
      }
      break;
    }
    case Op::Quit:
    case Op::ClearFleet:
    case Op::Dump:
    case Op::DumpDraws: break;
  }
  return true;
}

// The checked value goes into the field's own type, so it keeps its number.
void applySet(const Command& c) {
  // The row's member pointer picks the branch at run time: floats take `value`, the research array
  // takes index `a` and value `b`, and every integer or enum takes `a`. The index is not checked
  // here; parseCommand has kept it within the array.
  std::visit(
      [&](auto member) {
        auto& held = game.*member;
        using Held = std::remove_cvref_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, float>) {
          held = c.value;
        } else if constexpr (std::is_class_v<Held>) {
          held[static_cast<size_t>(c.a)] = static_cast<typename Held::value_type>(c.b);
        } else {
          held = static_cast<Held>(c.a);
        }
      },
      kStateFields[c.field].place);
}
