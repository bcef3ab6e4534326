// Feeds arbitrary text to the runner's script parser and applies every `set` it accepts:
// a refused script names its problem, and an accepted one leaves a state whose dump is
// valid JSON and no counter below 0 (the game only counts them down to 0).
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "sim/dump.h"
#include "sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<Command> commands;
  std::string error;
  if (!parseScript(in, commands, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  game = GameState{};
  for (const Command& c : commands)
    if (c.op == Op::Set) applySet(c);
  if (game.descentFrames < 0) std::abort();
  if (!nlohmann::json::accept(dumpLine(false))) std::abort();
  return 0;
}
