// The JSON lines of vexmarch-sim.
#pragma once

#include <string>
#include <string_view>

// One dump of the state; with draws, the draw list of the last presented frame.
std::string dumpLine(bool withDraws);
std::string endLine(long frame, const char* reason);

// The text as a JSON string, quotes included, every control character escaped.
std::string jsonString(std::string_view text);
