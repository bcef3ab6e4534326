// Shared fixture and sim runner for the tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/screens.h"

// A fresh game on the headless platform: GameState as at process start (catalogues
// loaded, sound on), then newGame(), the three tables zeroed, input up, records empty.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

namespace sim {

struct Result {
  int exitCode = 0;
  std::vector<nlohmann::json> lines;  // every JSON line of standard output
  std::string errors;                 // standard error
};

// Runs the real vexmarch-sim on a script given as text.
Result run(const std::string& script);

// The dump lines of a result, without the final end line.
std::vector<nlohmann::json> dumps(const Result& result);

}  // namespace sim
