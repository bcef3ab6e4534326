// vexmarch_record_games PATH WAVES COUNT [GO]: COUNT finished games of WAVES waves saved
// one after the other in the record at PATH, as the game saves them, each under the
// record's lock, once the file GO is there (at once without GO). Two of them let go
// together race as two games finishing together would. The exit code is the number of
// games not recorded; what the game would say goes to standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "player/best_waves.h"

int main(int argc, char** argv) {
  constexpr int kUsage = 255;
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: vexmarch_record_games PATH WAVES COUNT [GO]\n");
    return kUsage;
  }
  // Both savers start at the same moment, however long each took to start.
  for (int waited = 0; argc == 5; ++waited) {
    if (std::FILE* go = std::fopen(argv[4], "r")) {
      std::fclose(go);
      break;
    }
    if (waited == 6000) return kUsage;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const FinishedGame game{.date = "2026-12-17", .waves = std::atoi(argv[2])};
  const int count = std::atoi(argv[3]);
  int lost = 0;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> messages;
    if (!recordGame(argv[1], game, messages)) ++lost;
    for (const std::string& line : messages) std::fprintf(stderr, "%s\n", line.c_str());
  }
  return lost;
}
