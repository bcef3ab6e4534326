/*
 * With the single argument --scores it prints the best waves without starting up; otherwise
 * shutDown follows startUp, even a failed one.
 */
#include <cstdio>
#include <string>

#include "platform/best_waves.h"
#include "shell/screens.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--scores") return printBestWaves();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  if (!startUp(commandLine.c_str())) {
    shutDown();
    return 1;
  }
  runTitle(game.gameWindow);
  shutDown();
  return 0;
}
