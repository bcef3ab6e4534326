// The program's options. Beyond the design's one word ("opengl" picks the OpenGL
// renderer), the player may ask for a scaled window or full screen, the usage and the
// version. Plain parsing, so the tests can hold it to a table of command lines.
#pragma once

#include <string>

#include "kit/platform.h"

enum class CommandAction { Play, Help, Version, Scores, Unknown };

struct CommandLine {
  CommandAction action = CommandAction::Play;
  // What is left once the options are taken out, joined by blanks: the design's
  // command line, which picks the OpenGL renderer exactly when it is "opengl".
  std::string words;
  int scale = 0;  // 0 when not given
  bool fullscreen = false;
  bool classic = false;    // --classic: the bare frames from now on
  bool noClassic = false;  // --no-classic: the words and cues again
  std::string problem;  // with Unknown: what was wrong, for the player
};

CommandLine parseCommandLine(int argc, const char* const* argv);
// The remembered choice, changed by what the command line asks: a scale asks for a
// window at that scale unless full screen is asked for too; the classic frames stay
// chosen until --no-classic.
DisplayChoice chosenDisplay(const CommandLine& line, const DisplayChoice& remembered);
const char* usageText();
