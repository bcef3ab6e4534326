// The record of finished games: best-waves.txt in the player's data folder, one line
// "YYYY-MM-DD WAVE" a game, oldest first. Plain file work with no SDL, so the tests
// can use it; only the real game writes it.
#pragma once

#include <string>
#include <vector>

struct FinishedGame {
  std::string date;  // YYYY-MM-DD
  int wave = 0;      // the game's wave when it ended, 0..255
};

enum class RecordState { Read, Missing, Garbled, Unreadable };

struct BestWaves {
  RecordState state = RecordState::Missing;
  std::vector<FinishedGame> games;  // in the file's order; empty unless Read
  int garbledLine = 0;              // the first line that is not a date and a wave
  std::string reason;               // why an Unreadable file could not be read
};

constexpr int kBestShown = 10;

// $XDG_DATA_HOME/vexmarch/best-waves.txt, else ~/.local/share/vexmarch/best-waves.txt;
// empty when neither can be found.
std::string bestWavesPath();

BestWaves readBestWaves(const std::string& path);

// The best kBestShown games, highest wave first; of equal waves the earlier game first.
std::vector<FinishedGame> bestGames(const std::vector<FinishedGame>& games);

// Adds one game to the end of the record, replacing the file as a whole so that a
// crash or a full disk leaves the earlier records as they were. A garbled file is
// first kept aside under a name of its own and a new record begins; an unreadable one
// is left alone and nothing is written. False when the game was not recorded. Every
// problem comes back as one line (without its newline) in `message`.
bool recordGame(const std::string& path, const FinishedGame& game, std::string& message);

// What `vexmarch --scores` prints: the best games on `out`, problems as one line on
// `err`. Returns the exit status: 0 when the record could be read (or there is none
// yet), 1 otherwise.
int listBestWaves(const std::string& path, std::string& out, std::string& err);

// `vexmarch --scores`: listBestWaves on the player's own record, printed; the exit status.
int printBestWaves();
