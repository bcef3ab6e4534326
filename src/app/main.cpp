#include <cstdio>

#include "app/command_line.h"
#include "player/best_waves.h"
#include "player/display_settings.h"
#include "screens/screens.h"

namespace {

bool sameChoice(const DisplayChoice& a, const DisplayChoice& b) {
  return a.scale == b.scale && a.fullscreen == b.fullscreen;
}

// The remembered choice, changed by what the command line asks: a scale asks for a
// window at that scale unless full screen is asked for too.
DisplayChoice chosenDisplay(const CommandLine& line, const DisplayChoice& remembered) {
  DisplayChoice choice = remembered;
  if (line.scale != 0) {
    choice.scale = line.scale;
    choice.fullscreen = false;
  }
  if (line.fullscreen) choice.fullscreen = true;
  return choice;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = parseCommandLine(argc, argv);
  switch (line.action) {
    case CommandAction::Help: std::fputs(usageText(), stdout); return 0;
    case CommandAction::Version: std::printf("vexmarch %s\n", VEXMARCH_VERSION); return 0;
    case CommandAction::Scores: return printBestWaves();
    case CommandAction::Unknown:
      std::fprintf(stderr, "vexmarch: %s\n\n%s", line.problem.c_str(), usageText());
      return 2;
    case CommandAction::Play: break;
  }
  const std::string settings = displaySettingsPath();
  const DisplayChoice remembered = loadDisplayChoice(settings);
  setDisplayChoice(chosenDisplay(line, remembered));
  if (!startUp(line.words.c_str())) {
    shutDown();
    return 1;
  }
  runTitle(game.gameWindow);
  shutDown();
  if (!sameChoice(displayChoice(), remembered)) saveDisplayChoice(settings, displayChoice());
  return 0;
}
