// The script of vexmarch-sim: one command a line, checked whole before anything runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Op : uint8_t { Mouse, Press, Release, Frames, Quit, Set, ClearFleet, Dump, DumpDraws };

// What `press` and `release` hold for the mouse buttons; for a key, the kit's number.
constexpr long long kLeftButton = -1;
constexpr long long kRightButton = -2;

struct Command {
  Op op = Op::Quit;
  long long a = 0;  // mouse x, key code, frame count, research index or integer value
  long long b = 0;  // mouse y, integer value of research
  uint8_t field = 0;  // the row of kStateFields (sim/state_fields.h) that `set` writes
  float value = 0;  // the value of a float field
};

// Lines longer than this are refused, so one line can never cost more than this much.
constexpr size_t kMaxScriptLineBytes = 4096;

// The checked commands, packed a few bytes each (never more than their text), so a
// long recording costs less memory than its file.
struct Script {
  std::vector<uint8_t> packed;
};

// Checks one line (without its newline) and adds its command, if any, to the script.
// False with a message ("script line 7: unknown command 'jump'") when the line is bad;
// bytes of the line that are not printable appear in the message as \xHH.
bool parseScriptLine(std::string_view line, int number, Script& script, std::string& error);

// Every line of a script text through parseScriptLine; false with the first error.
bool parseScript(std::string_view text, Script& script, std::string& error);

// The command at `at`, moving `at` past it; false at the end of the script.
bool nextCommand(const Script& script, size_t& at, Command& command);

// Writes a checked `set` into the game state.
void applySet(const Command& command);

