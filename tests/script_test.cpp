// The runner's script parser, its packed commands and its JSON strings, in process.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/dump.h"
#include "sim/script.h"
#include "sim/state_fields.h"
#include "system/system.h"

namespace {

// Checks the script reader from text to packed bytes and back, its refusals, and the string writer
// used for dumps. A good line is packed by parseScriptLine() and read again by nextCommand(), and
// the result is compared field by field with the command written in the table. Bad scripts go
// through parseScript(), which also counts lines, and must give the exact message. Both tables are
// parameters, so each entry runs and fails as a test of its own.
struct GoodLine {
  const char* line;
  Command command;
};

// Makes a failure show the script line instead of the raw bytes of the struct.
void PrintTo(const GoodLine& c, std::ostream* os) { *os << c.line; }

class ScriptLineTest : public testing::TestWithParam<GoodLine> {};

// Each command comes back from its packed form as it was read, in fewer bytes than its text.
TEST_P(ScriptLineTest, PacksSmallerThanItsTextAndUnpacksTheSame) {
  const GoodLine& c = GetParam();
  Script script;
  std::string error;
  ASSERT_TRUE(parseScriptLine(c.line, 1, script, error)) << error;
  EXPECT_LE(script.packed.size(), std::strlen(c.line));
  // nextCommand() moves this position past the command it reads. After one command it must stand
  // exactly at the end of the packed bytes, and a further call must return false.
  size_t at = 0;
  Command got;
  ASSERT_TRUE(nextCommand(script, at, got));
  EXPECT_EQ(got.op, c.command.op);
  EXPECT_EQ(got.a, c.command.a);
  EXPECT_EQ(got.b, c.command.b);
  // Only Set refers to a field, so field is compared for that command alone. The operands a, b and
  // value are compared for every command and must come back as their defaults where unused.
  if (got.op == Op::Set) {
    EXPECT_EQ(got.field, c.command.field);
  }
  EXPECT_EQ(got.value, c.command.value);
  EXPECT_EQ(at, script.packed.size());
  EXPECT_FALSE(nextCommand(script, at, got));
}

// Press and release share operand a between buttons and keys: buttons are negative, left -1 and
// right -2, while keys use their positive codes, such as 43 for s. For set, whole numbers go into
// a and floats into value, except that research keeps its index in a and the new value in b. The
// largest and smallest numbers are there to show that packing loses no bits.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptLineTest,
    testing::Values(
        GoodLine{"dump", {.op = Op::Dump}},
        GoodLine{"dump draws", {.op = Op::DumpDraws}},
        GoodLine{"quit", {.op = Op::Quit}},
        GoodLine{"clearfleet", {.op = Op::ClearFleet}},
        GoodLine{"frames 1", {.op = Op::Frames, .a = 1}},
        GoodLine{"frames 9223372036854775807", {.op = Op::Frames, .a = 9223372036854775807LL}},
        GoodLine{"mouse 0 -1", {.op = Op::Mouse, .a = 0, .b = -1}},
        GoodLine{"mouse -2147483648 2147483647",
                 {.op = Op::Mouse, .a = -2147483648LL, .b = 2147483647}},
        GoodLine{"press left", {.op = Op::Press, .a = -1}},
        GoodLine{"release right", {.op = Op::Release, .a = -2}},
        GoodLine{"press s", {.op = Op::Press, .a = 43}},
        GoodLine{"press escape", {.op = Op::Press, .a = 24}},
        GoodLine{"release space", {.op = Op::Release, .a = 4}},
        GoodLine{"release q", {.op = Op::Release, .a = 41}},
        // The last value of each enum and of the building slots.
        GoodLine{"set placeType 6", {.op = Op::Set, .a = 6, .field = findField("placeType")}},
        GoodLine{"set uiMode 2", {.op = Op::Set, .a = 2, .field = findField("uiMode")}},
        GoodLine{"set selectedSlot 31", {.op = Op::Set, .a = 31, .field = findField("selectedSlot")}},
        GoodLine{"set descentFrames 0", {.op = Op::Set, .field = findField("descentFrames")}},
        GoodLine{"set descentFrames 2147483647",
                 {.op = Op::Set, .a = 2147483647, .field = findField("descentFrames")}},
        GoodLine{"set money 65535", {.op = Op::Set, .a = 65535, .field = findField("money")}},
        GoodLine{"set research 5 255",
                 {.op = Op::Set, .a = 5, .b = 255, .field = findField("research")}},
        GoodLine{"set fleetDx -3.5", {.op = Op::Set, .field = findField("fleetDx"), .value = -3.5f}},
        GoodLine{"set placeX 3.4028235e38",
                 {.op = Op::Set, .field = findField("placeX"), .value = 3.4028235e38f}},
        GoodLine{"\t mouse  7\t8 \r", {.op = Op::Mouse, .a = 7, .b = 8}}));

struct BadScript {
  std::string text;
  std::string message;  // the whole message
};

// Some texts are thousands of bytes long or hold control bytes, so only the first 60 bytes are
// shown, and in printable form.
void PrintTo(const BadScript& c, std::ostream* os) { *os << printableBytes(c.text.substr(0, 60)); }

class ScriptErrorTest : public testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrorTest, NamesTheFirstBadLine) {
  const BadScript& c = GetParam();
  Script script;
  std::string error;
  EXPECT_FALSE(parseScript(c.text, script, error));
  EXPECT_EQ(error, c.message);
}

// Each range is probed just past its end, where the good lines above stop at its last value:
// placeType 6 is accepted and 7 refused. A line of exactly 4096 bytes is still read and judged as
// a command, while one byte more is refused for its length, even when the line is a comment.
// Comment lines count towards the line number, and a carriage return before the line end does no
// harm.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptErrorTest,
    testing::Values(
        // A counter that only counts down to 0 must not start below it, and the game's
        // floats and the dumps hold finite values only.
        BadScript{"set descentFrames -1", "script line 1: value '-1' does not fit descentFrames"},
        BadScript{"set descentFrames -2147483648",
                  "script line 1: value '-2147483648' does not fit descentFrames"},
        BadScript{"set fleetDx nan", "script line 1: value 'nan' does not fit fleetDx"},
        BadScript{"set fleetDy inf", "script line 1: value 'inf' does not fit fleetDy"},
        BadScript{"set placeX -inf", "script line 1: value '-inf' does not fit placeX"},
        BadScript{"set nextFleetDx infinity",
                  "script line 1: value 'infinity' does not fit nextFleetDx"},
        BadScript{"set nextFleetDy 1e39", "script line 1: value '1e39' does not fit nextFleetDy"},
        // One past the last building type, UI mode, building slot and research item.
        BadScript{"set placeType 7", "script line 1: value '7' does not fit placeType"},
        BadScript{"set uiMode 3", "script line 1: value '3' does not fit uiMode"},
        BadScript{"set selectedSlot 32", "script line 1: value '32' does not fit selectedSlot"},
        BadScript{"set research 6 1", "script line 1: research index '6' is not 0..5"},
        BadScript{"set research 0 256", "script line 1: value '256' does not fit research"},
        BadScript{"set research 1", "script line 1: set research takes an index and a value"},
        // Bytes a terminal would act on come back as escapes.
        BadScript{"dump\n\x1b]2;owned\x07\n",
                  "script line 2: unknown command '\\x1b]2;owned\\x07'"},
        BadScript{"press \xff\xfe", "script line 1: unknown key or button '\\xff\\xfe'"},
        BadScript{"# fine\n" + std::string(kMaxScriptLineBytes, 'x'),
                  "script line 2: unknown command '" + std::string(kMaxScriptLineBytes, 'x') + "'"},
        BadScript{"dump\n" + std::string(kMaxScriptLineBytes + 1, '#'),
                  "script line 2: longer than 4096 bytes"},
        BadScript{"frames 1\r\nmouse 1 2 3\r\n", "script line 2: 'mouse' takes 2 argument(s)"}));

// Every ASCII byte survives a trip through the dump's strings and a JSON reader.
TEST(Dump, StringsAreValidJsonForEveryByte) {
  // Runs from 1 to 127. A single byte from 128 up is not valid UTF-8, and the JSON reader would
  // refuse it.
  for (int c = 1; c < 0x80; ++c) {
    // The letters on both sides show whether an escape swallows a neighbour or ends the string
    // early.
    const std::string text = std::string("a") + static_cast<char>(c) + "b";
    const std::string written = jsonString(text);
    // JSON allows no raw control characters inside a string, so a newline, for example, must be
    // written as an escape. The cast keeps the comparison right where plain char is signed.
    for (const char w : written) EXPECT_GE(static_cast<unsigned char>(w), 0x20) << c;
    nlohmann::json read;
    ASSERT_NO_THROW(read = nlohmann::json::parse(written)) << c << " " << written;
    EXPECT_EQ(read.get<std::string>(), text) << c;
  }
}

}  // namespace
