// Feeds arbitrary text to the runner's script parser and applies every `set` it accepts:
// a refused script names its problem, and an accepted one leaves a state whose dump is
// valid JSON and no counter below 0 (the game only counts them down to 0).
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "ground/ground.h"
#include "sim/dump.h"
#include "sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  std::string error;
  if (!parseScript(text, script, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  game = GameState{};
  size_t at = 0;
  Command c;
  while (nextCommand(script, at, c))
    if (c.op == Op::Set) applySet(c);
  if (game.descentFrames < 0) std::abort();
  if (!nlohmann::json::accept(dumpLine(false))) std::abort();
  return 0;
}
