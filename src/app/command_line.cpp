/*
 * Parsing and applying are separate steps: parseCommandLine records what was typed, and
 * chosenDisplay lays it over the remembered choice, so what was left out can keep its old value.
 * The first bad option ends the parse, and its result carries the problem text. Arguments that are
 * not options are gathered unjudged into one string.
 */
#include "app/command_line.h"

#include <string_view>

#include "player/display_settings.h"
#include "system/system.h"

namespace {

std::string scaleRange() { return " from 1 to " + std::to_string(kMaxDisplayScale); }

CommandLine unknown(std::string problem) {
  // Options read before the bad one are dropped: the result holds only the problem.
  return {.action = CommandAction::Unknown, .words = {}, .scale = 0, .fullscreen = false,
          .classic = false, .noClassic = false, .problem = std::move(problem)};
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool scores = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The empty test comes first because arg[0] needs a character. A lone "-" counts as an option
    // and is refused below.
    if (arg.empty() || arg[0] != '-') {
      if (!line.words.empty()) line.words += ' ';
      line.words += arg;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--fullscreen") {
      line.fullscreen = true;
    } else if (arg == "--scale" || arg.starts_with("--scale=")) {
      std::string_view value;
      if (arg != "--scale") {
        // "--scale=" is 8 characters long, so "--scale=3" leaves "3".
        value = arg.substr(8);
      } else if (i + 1 < argc) {
        // Stepping i here keeps the number from being read again as a word.
        value = argv[++i];
      } else {
        return unknown("--scale needs a number" + scaleRange());
      }
      if (!parseDisplayScale(value, line.scale))
        return unknown("--scale takes a number" + scaleRange() + ", not '" + std::string(value) + "'");
    } else if (arg == "--classic") {
      // Each of the pair clears the other, so the last one typed wins and both are never set.
      line.classic = true;
      line.noClassic = false;
    } else if (arg == "--no-classic") {
      line.noClassic = true;
      line.classic = false;
    } else if (arg == "--scores") {
      scores = true;
    } else {
      return unknown("unknown option '" + std::string(arg) + "'");
    }
  }
  // Decided after the loop, so help beats version and version beats scores in whatever order they
  // were typed, while a bad option still wins over all three.
  if (help) line.action = CommandAction::Help;
  else if (version) line.action = CommandAction::Version;
  else if (scores) line.action = CommandAction::Scores;
  return line;
}

// The text is static, so the returned pointer stays valid after the call.
const char* usageText() {
  // Where the choice is kept is the system's own folder for the player's files.
  static const std::string text = std::string(R"(usage: vexmarch [opengl] [--scale N] [--fullscreen] [--classic | --no-classic]
       vexmarch --scores | --help | --version

  opengl        draw through OpenGL (the word on its own; otherwise the game draws
                through the software renderer)
  --scale N     a window N times the 640 by 480 field (1 to 8)
  --fullscreen  the desktop's full screen, the field scaled by the largest whole
                multiple that fits, centred on black
  --classic     the bare frames: no words over the field (paused, game over, the
                wave, the figures, the sound) and no marks on the buttons
  --no-classic  the words and the marks again (the default)
  --scores      print the ten best waves reached and exit
  --help        print this and exit
  --version     print the name and the version and exit

The last scale, full-screen, classic and music choice is remembered in )") + userFolderShown() + R"(.

Mouse: the left button buys, places, selects, upgrades and sells; the right button
cancels.
Keys: Space held for double speed, Escape to pause and resume, S to switch all sound
on and off, M to switch the music on and off, Q to end the game, F11 or Alt+Enter to
switch between the window and full screen.
)";
  return text.c_str();
}

DisplayChoice chosenDisplay(const CommandLine& line, const DisplayChoice& remembered) {
  DisplayChoice choice = remembered;
  // Zero means no scale was given. A scale asks for a window, so it ends a remembered full screen;
  // the next test comes later so that "--scale 3 --fullscreen" gives full screen and still keeps
  // 3.
  if (line.scale != 0) {
    choice.scale = line.scale;
    choice.fullscreen = false;
  }
  if (line.fullscreen) choice.fullscreen = true;
  if (line.classic) choice.classic = true;
  if (line.noClassic) choice.classic = false;
  return choice;
}
