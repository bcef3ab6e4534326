#include <cstdio>
#include <string>

#include "shell/screens.h"

int main(int argc, char** argv) {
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
