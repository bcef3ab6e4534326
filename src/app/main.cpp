/*
 * Turns the command line into either one printed answer or a played game. Answers and usage errors
 * return before the display settings are read, and an unknown command line exits with 2. To play,
 * the remembered display choice is loaded, changed by the options and set before startUp.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/game_status.h"
#include "player/best_waves.h"
#include "player/display_settings.h"
#include "screens/screens.h"
#include "system/system.h"

namespace {

bool sameChoice(const DisplayChoice& a, const DisplayChoice& b) {
  return a.scale == b.scale && a.fullscreen == b.fullscreen && a.classic == b.classic &&
         a.music == b.music;
}

// An answer on standard output that cannot be written fails, as any other output would.
int printAnswer(const char* text) {
  // Output may sit in a buffer after fputs succeeds, so the flush is what reveals a failed write.
  if (std::fputs(text, stdout) != EOF && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "vexmarch: cannot write the answer: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  openClosedStandardFiles();
  treatFileSizeLimitAsWriteError();
  const CommandLine line = parseCommandLine(argc, argv);
  switch (line.action) {
    case CommandAction::Help: return printAnswer(usageText());
    case CommandAction::Version: return printAnswer("vexmarch " VEXMARCH_VERSION "\n");
    case CommandAction::Scores: return printBestWaves();
    case CommandAction::Unknown:
      std::fprintf(stderr, "vexmarch: %s\n\n%s", line.problem.c_str(), usageText());
      return 2;
    case CommandAction::Play: break;
  }
  const std::string settings = displaySettingsPath();
  const DisplayChoice remembered = loadDisplayChoice(settings);
  setDisplayChoice(chosenDisplay(line, remembered));
  setStatusSource(gameStatus);
  if (!startUp(line.words.c_str())) {
    shutDown();
    return 1;
  }
  runTitle(game.gameWindow);
  shutDown();
  // Compares the choice in force after play, so an unchanged one is not written again. A failed
  // start returns earlier and saves nothing.
  if (!sameChoice(displayChoice(), remembered)) saveDisplayChoice(settings, displayChoice());
  return 0;
}
