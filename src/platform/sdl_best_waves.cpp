/*
 * Turns the final wave counter into a dated record entry and prints each message from the
 * recording on its own stderr line; without a date nothing is recorded.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "platform/best_waves.h"
#include "platform/platform.h"
#include "platform/user_files.h"

void recordFinishedGame(int wave) {
  const std::string date = todaysDate();
  std::vector<std::string> messages;
  if (date.empty()) {
    messages.push_back("vexmarch: the game is not recorded: the system clock gives no date");
  } else {
    recordGame(bestWavesPath(), {.date = date, .waves = wavesReached(wave)}, messages);
  }
  for (const std::string& line : messages) std::fprintf(stderr, "%s\n", line.c_str());
}
