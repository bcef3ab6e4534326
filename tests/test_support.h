// Shared fixture and sim runner for the tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "screens/screens.h"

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

// Writes a script to a new temporary file and gives its path ("" on failure).
std::string writeScript(const std::string& script);

// Runs the given vexmarch-sim (the built one unless told) on a script path; with
// `output` its standard output goes there and is not read back.
Result runPath(const std::string& scriptPath, const std::string& output = "",
               const std::string& program = VEXMARCH_SIM);

// The dump lines of a result, without the final end line.
std::vector<nlohmann::json> dumps(const Result& result);

}  // namespace sim
