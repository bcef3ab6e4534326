/*
 * Keeps the record of finished games as text, adds games to it and lists the best. Both recordGame
 * and listBestWaves start from readBestWaves, which turns the file into a list of games and a
 * state, and then branch on that state. A single bad line makes the whole record Garbled: listing
 * only reports it, while recording first moves the file aside. Adding a game writes the whole text
 * again from the parsed games, so what parseLine accepts and what lineOf writes must stay in step.
 */
#include "player/best_waves.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "player/user_files.h"

namespace {

constexpr const char* kFileName = "best-waves.txt";
// A line is about 15 bytes: this is a lifetime of games, and a bound on what is read.
constexpr size_t kMaxRecordBytes = 4 << 20;
constexpr int kMaxWave = 255;
constexpr int kAsideNames = 100;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The caller must have checked that both characters exist and are digits; "07" gives 0 * 10 + 7 =
// 7.
int twoDigits(const std::string& text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool isDate(const std::string& text) {
  // The length comes first, as the fixed positions below are read without further checks.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isDigit(text[i])) return false;
  // The day's limit is the same for every month, so 2023-02-31 passes as a date.
  const int month = twoDigits(text, 5);
  const int day = twoDigits(text, 8);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// "YYYY-MM-DD WAVE", the wave in plain decimal digits.
bool parseLine(const std::string& line, FinishedGame& game) {
  // Splits at the first space; a second one lands among the digits and fails there, as does a
  // carriage return.
  const size_t space = line.find(' ');
  if (space == std::string::npos || !isDate(line.substr(0, space))) return false;
  const std::string digits = line.substr(space + 1);
  // Three digits keep the sum at 999 or less, so it cannot overflow before the check against
  // kMaxWave. "007" passes and is written back as "7".
  if (digits.empty() || digits.size() > 3) return false;
  int wave = 0;
  for (const char c : digits) {
    if (!isDigit(c)) return false;
    wave = wave * 10 + (c - '0');
  }
  if (wave > kMaxWave) return false;
  game = {.date = line.substr(0, space), .wave = wave};
  return true;
}

// Lines are counted from 1 for the messages. An empty text is a valid record without games, but an
// empty line between others is garbled.
void parseRecords(const std::string& text, BestWaves& record) {
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    FinishedGame game;
    if (!parseLine(text.substr(start, end - start), game)) {
      record.state = RecordState::Garbled;
      record.garbledLine = lineNumber;
      // The good lines before the bad one go too, since games is to be empty unless the state is
      // Read.
      record.games.clear();
      return;
    }
    record.games.push_back(game);
    // After a final newline start equals the size and the loop ends, so no empty last line is
    // parsed; a last line without a newline counts as well.
    start = end + 1;
  }
  record.state = RecordState::Read;
}

std::string lineOf(const FinishedGame& game) {
  return game.date + " " + std::to_string(game.wave) + "\n";
}

// Moves the garbled file to the first free name PATH.garbled, PATH.garbled-2, ...;
// a hard link claims the name, so an earlier garbled file is never overwritten.
bool keepAside(const std::string& path, std::string& aside, std::string& reason) {
  for (int n = 1; n <= kAsideNames; ++n) {
    aside = path + ".garbled";
    if (n > 1) aside.append("-").append(std::to_string(n));
    if (::link(path.c_str(), aside.c_str()) == 0) {
      // Until this unlink both names lead to the same file, so stopping between the two calls
      // loses nothing. If it fails, the new name is taken back and the record stays where it was.
      if (::unlink(path.c_str()) == 0) return true;
      // Worded before the next unlink, which may change errno.
      reason = std::string("cannot move it aside: ") + std::strerror(errno);
      ::unlink(aside.c_str());
      return false;
    }
    // Only a taken name is worth another try; other errors end the search at once.
    if (errno != EEXIST) {
      reason = "cannot keep it aside as " + aside + ": " + std::strerror(errno);
      return false;
    }
  }
  reason = "no free name to keep it aside";
  return false;
}

// Expects a slash in the path; without one the whole path comes back.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

std::string bestWavesPath() {
  const std::string folder = userFolder("XDG_DATA_HOME", ".local/share");
  return folder.empty() ? folder : folder + "/" + kFileName;
}

BestWaves readBestWaves(const std::string& path) {
  BestWaves record;
  std::string text;
  bool missing = false;
  if (!readTextFile(path, kMaxRecordBytes, text, missing, record.reason)) {
    // The two must stay apart: recordGame begins a new file when it is Missing but must not
    // replace one it could not read.
    record.state = missing ? RecordState::Missing : RecordState::Unreadable;
    return record;
  }
  parseRecords(text, record);
  return record;
}

std::vector<FinishedGame> bestGames(const std::vector<FinishedGame>& games) {
  std::vector<size_t> order(games.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts positions instead of games, so that equal waves can be ordered by position, which
  // std::sort would not keep by itself. Waves 5, 9, 9 give the order 1, 2, 0.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return games[a].wave != games[b].wave ? games[a].wave > games[b].wave : a < b;
  });
  std::vector<FinishedGame> best;
  for (size_t i = 0; i < order.size() && i < kBestShown; ++i) best.push_back(games[order[i]]);
  return best;
}

// The cases below either return or leave in text the lines that go before the new game.
bool recordGame(const std::string& path, const FinishedGame& game, std::string& message) {
  const std::string what = "vexmarch: the game (wave " + std::to_string(game.wave) + ") ";
  if (path.empty()) {
    message = what + "is not recorded: neither XDG_DATA_HOME nor HOME gives a folder";
    return false;
  }
  const BestWaves record = readBestWaves(path);
  std::string text;
  std::string reason;
  switch (record.state) {
    case RecordState::Unreadable:
      message = what + "is not recorded: " + path + ": " + record.reason;
      return false;
    case RecordState::Missing:
      // Only a missing file can lack its folder, and replaceFile does not create one.
      if (!makeFolders(folderOf(path), reason)) {
        message = what + "is not recorded: " + reason;
        return false;
      }
      break;
    case RecordState::Garbled: {
      std::string aside;
      if (!keepAside(path, aside, reason)) {
        message = what + "is not recorded: " + path + " is garbled at line " +
                  std::to_string(record.garbledLine) + " and " + reason;
        return false;
      }
      // Text stays empty here, so the new record holds this game alone. The message is a notice,
      // not a failure: it can come back together with true.
      message = "vexmarch: " + path + " was garbled at line " + std::to_string(record.garbledLine) +
                "; kept aside as " + aside + ", a new record begins";
      break;
    }
    case RecordState::Read:
      for (const FinishedGame& earlier : record.games) text += lineOf(earlier);
      break;
  }
  // The new game goes last, which keeps the file oldest first; bestGames relies on that order for
  // equal waves.
  text += lineOf(game);
  if (!replaceFile(path, text, reason)) {
    message = what + "is not recorded, " + path + " stays as it was: " + reason;
    return false;
  }
  return true;
}

int listBestWaves(const std::string& path, std::string& out, std::string& err) {
  if (path.empty()) {
    err = "vexmarch: no folder for the record: neither XDG_DATA_HOME nor HOME is set\n";
    return 1;
  }
  const BestWaves record = readBestWaves(path);
  switch (record.state) {
    case RecordState::Unreadable:
      err = "vexmarch: cannot read " + path + ": " + record.reason + "\n";
      return 1;
    case RecordState::Garbled:
      err = "vexmarch: " + path + " is garbled at line " + std::to_string(record.garbledLine) +
            "; it stays as it is until the next finished game keeps it aside\n";
      return 1;
    // A missing record has no games, so it ends in the same friendly line and status 0 as an empty
    // one.
    case RecordState::Missing:
    case RecordState::Read:
      break;
  }
  const std::vector<FinishedGame> best = bestGames(record.games);
  if (best.empty()) {
    out = "No finished games yet.\n";
    return 0;
  }
  out = "Best waves\n";
  for (size_t i = 0; i < best.size(); ++i) {
    const std::string rank = std::to_string(i + 1);
    // Pads ranks 1 to 9 with a space so that they line up with 10.
    out += std::string(rank.size() < 2 ? " " : "") + rank + ". " + best[i].date + "  wave " +
           std::to_string(best[i].wave) + "\n";
  }
  return 0;
}

int printBestWaves() {
  std::string out;
  std::string err;
  const int status = listBestWaves(bestWavesPath(), out, err);
  // Both are printed without a test, since listBestWaves fills just one of them and the other
  // prints nothing.
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  return status;
}
