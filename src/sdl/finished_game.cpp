// The real game's record of finished games, read and written beside the game-over
// screen so that a long record or another game holding its lock never stops the screen.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/platform.h"
#include "player/best_waves.h"
#include "sdl/window.h"
#include "system/system.h"

namespace {

struct PendingGame {
  std::string date;  // empty when the clock gives none
  int wave = 0;
};

PendingGame pending;
SDL_Thread* recorder = nullptr;

int recordPending(void*) {
  std::vector<std::string> messages;
  bestWavesToBeWritten();
  if (pending.date.empty()) {
    messages.push_back("vexmarch: the game is not recorded: the system clock gives no date");
  } else {
    const std::string path = bestWavesPath();
    if (recordGame(path, {.date = pending.date, .waves = wavesReached(pending.wave)}, messages)) {
      const std::vector<FinishedGame> best = bestGames(readBestWaves(path).games, 1);
      if (!best.empty()) noteBestWaves(best.front().waves);
    }
  }
  for (const std::string& line : messages) std::fprintf(stderr, "%s\n", line.c_str());
  bestWavesWritten();
  return 0;
}

}  // namespace

// Where threads are missing (a page without them) the record is written at once.
void recordFinishedGame(int wave) {
  finishRecordingGame();
  pending = {.date = todaysDate(), .wave = wave};
  recorder = SDL_CreateThread(recordPending, "vexmarch record", nullptr);
  if (!recorder) recordPending(nullptr);
}

void finishRecordingGame() {
  if (recorder) SDL_WaitThread(recorder, nullptr);
  recorder = nullptr;
}
