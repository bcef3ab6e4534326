/*
 * Stamps a finished game with the player's local date, passes it to the record and prints any
 * message that comes back; without a date nothing is recorded.
 */
#include <cstdio>
#include <ctime>
#include <string>

#include "kit/platform.h"
#include "player/best_waves.h"

namespace {

// Today's date on the player's clock; empty if the clock cannot say.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return {};
  char date[16];
  // Four digits, two dashes and two pairs make 10 characters; any other length counts as no date.
  return std::strftime(date, sizeof date, "%Y-%m-%d", &local) == 10 ? date : std::string();
}

}  // namespace

void recordFinishedGame(int wave) {
  const std::string date = today();
  std::string message;
  if (date.empty()) {
    message = "vexmarch: the game is not recorded: the system clock gives no date";
  } else {
    recordGame(bestWavesPath(), {.date = date, .wave = wave}, message);
  }
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
}
