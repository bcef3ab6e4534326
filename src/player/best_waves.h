// The record of finished games: best-waves.txt in the player's data folder, a header line
// and then one line "YYYY-MM-DD WAVES" a game, oldest first, WAVES being the waves the
// game reached as its game-over tally shows them. Plain file work with no SDL, so the
// tests can use it; only the real game writes it.
#pragma once

#include <string>
#include <vector>

struct FinishedGame {
  std::string date;  // YYYY-MM-DD
  int waves = 0;     // waves reached, 1..kMaxWavesReached
};

// The game's wave counter is a byte that starts each game at 4 and steps before the first
// wave; a game that went past 255 wrapped it round.
constexpr int kMaxWavesReached = 256;
constexpr int wavesReached(int wave) { return wave > 4 ? wave - 4 : wave + 252; }

// Names the new form of the file; a file without it was written by an earlier version,
// which counted the game's wave counter, and is read in today's terms.
constexpr char kBestWavesHeader[] = "# Vexmarch's finished games: the date and the waves reached";

// TooLarge: past the bytes the game reads, made by hand or by another program.
enum class RecordState { Read, Missing, Garbled, TooLarge, Unreadable };

struct BestWaves {
  RecordState state = RecordState::Missing;
  std::vector<FinishedGame> games;  // in the file's order; empty unless Read
  int garbledLine = 0;              // the first line that is not a date and a wave
  std::string reason;               // why an Unreadable file could not be read
};

constexpr int kBestShown = 10;
// What a record keeps when the next game would take it past what the game reads.
constexpr int kBestKept = 1000;

// $XDG_DATA_HOME/vexmarch/best-waves.txt, else ~/.local/share/vexmarch/best-waves.txt;
// empty when neither can be found.
std::string bestWavesPath();

// Blank lines and CRLF endings are read as the lines they are.
BestWaves readBestWaves(const std::string& path);

// The best `count` games, most waves first; of equal waves the earlier game first.
std::vector<FinishedGame> bestGames(const std::vector<FinishedGame>& games,
                                    size_t count = kBestShown);

// Adds one game to the end of the record, under the record's lock so that games finishing
// together take turns, replacing the file as a whole so that a crash or a full disk
// leaves the earlier records as they were. A garbled or too large file is first kept
// aside under a name of its own and a new record begins; an unreadable or read-only one is left alone
// and nothing is written. False when the game was not recorded. Every problem or notice
// comes back as one line (without its newline) in `messages`.
bool recordGame(const std::string& path, const FinishedGame& game,
                std::vector<std::string>& messages);

// What `vexmarch --scores` prints: the best games on `out`, problems as one line on
// `err`. Returns the exit status: 0 when the record could be read (or there is none
// yet, or it is too large and the next game begins anew), 1 otherwise.
int listBestWaves(const std::string& path, std::string& out, std::string& err);

// `vexmarch --scores`: listBestWaves on the player's own record, printed; the exit
// status, 1 also when the list cannot be written.
int printBestWaves();
