// The JSON lines of vexmarch-sim.
#pragma once

#include <string>

// One dump of the state; with draws, the draw list of the last presented frame.
std::string dumpLine(bool withDraws);
std::string endLine(long frame, const char* reason);
