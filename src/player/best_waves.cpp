/*
 * Keeps a text record of finished games, one dated line each under a header, and lists the best of
 * them. Recording follows a fixed order: make the folder, take the lock, read the old record, set
 * aside one that is garbled or too large, then write the whole file anew with the new game last.
 * Reading yields a BestWaves whose state decides what recording and listing do next. No record
 * stays in memory between calls; the file is the shared state, and the lock lets games take turns
 * at it. Problems return to the caller as text, and only printBestWaves prints.
 */
#include "player/best_waves.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>

#include "system/system.h"

namespace {

constexpr const char* kFileName = "best-waves.txt";
// A line is about 15 bytes: this is a lifetime of games, and a bound on what is read.
constexpr size_t kMaxRecordBytes = 4 << 20;
constexpr int kMaxEarlierWave = 255;  // the byte an earlier version wrote
// Long enough for a game that saves at the same moment; the player sees a frozen tally
// no longer than twice this.
constexpr int kLockWaitMilliseconds = 1000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int twoDigits(std::string_view text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The length is tested first, so the fixed positions below exist. The day is held to 1 to 31
// whatever the month.
bool isDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isDigit(text[i])) return false;
  const int month = twoDigits(text, 5);
  const int day = twoDigits(text, 8);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// "YYYY-MM-DD N", N in plain decimal digits up to `maxNumber`.
bool parseLine(std::string_view line, int maxNumber, std::string_view& date, int& number) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos || !isDate(line.substr(0, space))) return false;
  const std::string_view digits = line.substr(space + 1);
  // Three digits at most keep the value at 999 or below, so the sum cannot overflow. Leading zeros
  // are accepted: 007 reads as 7.
  if (digits.empty() || digits.size() > 3) return false;
  int value = 0;
  for (const char c : digits) {
    if (!isDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  if (value > maxNumber) return false;
  // The results are set only when the whole line is good. The date is a view into the caller's
  // text, so parseRecords copies it into a string.
  date = line.substr(0, space);
  number = value;
  return true;
}

// The lines without their LF or CRLF; blank lines say nothing and are passed over. A file
// without the header is an earlier version's, counted in the game's wave counter.
void parseRecords(std::string_view text, BestWaves& record) {
  bool earlier = true;
  int lineNumber = 0;
  while (!text.empty()) {
    // Without a further LF, find gives npos and the minimum takes the rest of the text, so a last
    // line that lacks its line end still counts.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // Blank lines are counted too, so garbledLine matches the number a text editor shows.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // The header counts only on the very first line; a blank line above it already makes the file
    // an earlier version's.
    if (lineNumber == 1 && line == kBestWavesHeader) {
      earlier = false;
      continue;
    }
    std::string_view date;
    int number = 0;
    if (!parseLine(line, earlier ? kMaxEarlierWave : kMaxWavesReached, date, number)) {
      record.state = RecordState::Garbled;
      record.garbledLine = lineNumber;
      // One bad line condemns the whole file: the games read before it are dropped, so no caller
      // takes a part for the whole.
      record.games.clear();
      return;
    }
    record.games.push_back(
        {.date = std::string(date), .waves = earlier ? wavesReached(number) : number});
  }
  record.state = RecordState::Read;
}

void addLine(std::string& text, const FinishedGame& game) {
  text += game.date;
  text += ' ';
  text += std::to_string(game.waves);
  text += '\n';
}

std::string recordText(const std::vector<FinishedGame>& games, const FinishedGame& added) {
  std::string text;
  // A date, a space, up to three digits and a LF make at most 15 bytes, so 16 a line is enough;
  // the two extra lines are the header and the added game.
  text.reserve((games.size() + 2) * 16 + sizeof kBestWavesHeader);
  text += kBestWavesHeader;
  text += '\n';
  for (const FinishedGame& game : games) addLine(text, game);
  addLine(text, added);
  return text;
}

// The best kBestKept games in the order they were played.
std::vector<FinishedGame> keptGames(const std::vector<FinishedGame>& games) {
  // Indices are sorted, not games, so the order of play can be restored after the cut. If three
  // are kept of waves 5, 9, 7, 9, the first sort gives indices 1, 3, 2, 0, the cut drops 0, and
  // the second sort gives 1, 2, 3: waves 9, 7, 9. On a tie the earlier game wins.
  std::vector<size_t> order(games.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return games[a].waves != games[b].waves ? games[a].waves > games[b].waves : a < b;
  });
  order.resize(std::min(order.size(), static_cast<size_t>(kBestKept)));
  std::sort(order.begin(), order.end());
  std::vector<FinishedGame> kept;
  kept.reserve(order.size());
  for (const size_t i : order) kept.push_back(games[i]);
  return kept;
}

std::string megabytesRead() { return std::to_string(kMaxRecordBytes >> 20) + " MB"; }

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The folder itself is not wanted here; the lookup is repeated only for the reason it gives.
std::string noFolderReason() {
  std::string folder;
  std::string reason;
  userFolder("XDG_DATA_HOME", ".local/share", folder, reason);
  return reason;
}

// The lock, waited for once more after a line that says why the game waits. A lock that
// cannot be had at all (its path taken by something that cannot be opened) is said and
// passed over: taking turns matters less than the game.
bool lockRecord(const std::string& path, FileLock& lock, std::string& reason,
                std::vector<std::string>& messages) {
  LockResult got = lockFile(path, kLockWaitMilliseconds, lock, reason);
  if (got == LockResult::Busy) {
    messages.push_back("vexmarch: " + printableBytes(path) + " is busy: " + reason +
                       "; waiting once more");
    got = lockFile(path, kLockWaitMilliseconds, lock, reason);
  }
  if (got == LockResult::Failed)
    messages.push_back("vexmarch: " + printableBytes(reason) +
                       "; the game is recorded without taking turns");
  // Only a lock still busy after both waits stops the recording; its reason is left for recordGame
  // to report.
  return got != LockResult::Busy;
}

// The record's work once its lock is held.
bool recordLocked(const std::string& path, const FinishedGame& game, const std::string& what,
                  std::vector<std::string>& messages) {
  const std::string shown = printableBytes(path);
  std::string reason;
  // Tested before anything is touched, so a read-only record is neither set aside nor replaced.
  if (fileIsReadOnly(path)) {
    messages.push_back(what + "is not recorded: " + shown + " is read-only");
    return false;
  }
  BestWaves record = readBestWaves(path);
  // Each case that goes on without a readable record leaves the games empty, so the new record
  // starts with just this game.
  switch (record.state) {
    case RecordState::Unreadable:
      messages.push_back(what + "is not recorded: " + shown + ": " + record.reason);
      return false;
    case RecordState::Missing: break;
    case RecordState::Garbled:
    case RecordState::TooLarge: {
      const std::string wrong = record.state == RecordState::Garbled
                                    ? "garbled at line " + std::to_string(record.garbledLine)
                                    : "larger than the " + megabytesRead() + " the game reads";
      std::string aside;
      // The old file must be out of the way before replaceFile writes to its path, or its contents
      // would be lost. If it cannot be moved, nothing is written.
      if (!keepAside(path, aside, reason)) {
        messages.push_back(what + "is not recorded: " + shown + " is " + wrong + " and " + reason);
        return false;
      }
      messages.push_back("vexmarch: " + shown + " was " + wrong + "; kept aside as " +
                         printableBytes(aside) + ", a new record begins");
      break;
    }
    case RecordState::Read: break;
  }
  std::string text = recordText(record.games, game);
  // A larger file would be refused by the next read, so the old games are cut down first. The new
  // game does not compete with them: it is added after the cut, however low its wave.
  if (text.size() > kMaxRecordBytes) {
    const size_t had = record.games.size();
    record.games = keptGames(record.games);
    text = recordText(record.games, game);
    messages.push_back("vexmarch: " + shown + " has reached the " + megabytesRead() +
                       " the game reads; it keeps the best " +
                       std::to_string(record.games.size()) + " of its " + std::to_string(had) +
                       " games");
  }
  if (!replaceFile(path, text, reason)) {
    messages.push_back(what + "is not recorded, " + shown + " stays as it was: " + reason);
    return false;
  }
  return true;
}

}  // namespace

std::string bestWavesPath() {
  return userFilePath("XDG_DATA_HOME", ".local/share", kFileName);
}

BestWaves readBestWaves(const std::string& path) {
  BestWaves record;
  std::string text;
  ReadProblem problem = ReadProblem::None;
  if (!readWholeFile(path, kMaxRecordBytes, text, problem, record.reason)) {
    switch (problem) {
      case ReadProblem::Missing: record.state = RecordState::Missing; break;
      case ReadProblem::TooLarge: record.state = RecordState::TooLarge; break;
      // A failed read that names no problem counts as unreadable, so it is never taken for an
      // empty record.
      case ReadProblem::None:
      case ReadProblem::Other: record.state = RecordState::Unreadable; break;
    }
    return record;
  }
  parseRecords(text, record);
  return record;
}

std::vector<FinishedGame> bestGames(const std::vector<FinishedGame>& games, size_t count) {
  std::vector<size_t> order(games.size());
  std::iota(order.begin(), order.end(), 0);
  const size_t shown = std::min(count, order.size());
  // Only the first places shown need to be in order, so the rest stay unsorted. Equal waves rank
  // the earlier game first, as in keptGames.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&](size_t a, size_t b) {
                      return games[a].waves != games[b].waves ? games[a].waves > games[b].waves
                                                              : a < b;
                    });
  std::vector<FinishedGame> best;
  for (size_t i = 0; i < shown; ++i) best.push_back(games[order[i]]);
  return best;
}

bool recordGame(const std::string& path, const FinishedGame& game,
                std::vector<std::string>& messages) {
  const std::string what = "vexmarch: the game (wave " + std::to_string(game.waves) + ") ";
  if (path.empty()) {
    messages.push_back(what + "is not recorded: " + noFolderReason());
    return false;
  }
  std::string reason;
  FileLock lock;
  // The folder comes before the lock, and a failure there skips the lock, so the reason belongs to
  // the step that failed.
  if (!makeFolders(folderOf(path), reason) || !lockRecord(path, lock, reason, messages)) {
    messages.push_back(what + "is not recorded: " + reason);
    return false;
  }
  // Reading and rewriting happen under one lock; otherwise two games ending together could both
  // read the old record and the later write would drop the other's game. Every outcome returns
  // here, so the lock is released on failure too.
  const bool recorded = recordLocked(path, game, what, messages);
  unlockFile(lock);
  return recorded;
}

// Only reads, so a garbled or oversized file stays in place. The result serves as an exit status:
// 1 when the record cannot be found or read, 0 when there is a list or simply nothing to list.
int listBestWaves(const std::string& path, std::string& out, std::string& err) {
  if (path.empty()) {
    err = "vexmarch: no folder for the record: " + noFolderReason() + "\n";
    return 1;
  }
  const BestWaves record = readBestWaves(path);
  const std::string shown = printableBytes(path);
  switch (record.state) {
    case RecordState::Unreadable:
      err = "vexmarch: cannot read " + shown + ": " + record.reason + "\n";
      return 1;
    case RecordState::Garbled:
      err = "vexmarch: " + shown + " is garbled at line " + std::to_string(record.garbledLine) +
            "; it stays as it is until the next finished game keeps it aside\n";
      return 1;
    // Not the game's own (it keeps its best games before it gets there): nothing to
    // list, and the next finished game keeps it aside and begins anew.
    case RecordState::TooLarge:
      err = "vexmarch: " + shown + " is larger than the " + megabytesRead() +
            " the game reads; it stays as it is until the next finished game keeps it aside\n";
      return 0;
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
    // Ranks below 10 get a leading space, so " 9." lines up with "10.".
    out += std::string(rank.size() < 2 ? " " : "") + rank + ". " + best[i].date + "  wave " +
           std::to_string(best[i].waves) + "\n";
  }
  return 0;
}

int printBestWaves() {
  std::string out;
  std::string err;
  int status = listBestWaves(bestWavesPath(), out, err);
  // Flushing here brings out a write error while it can still change the status; left in the
  // buffer, it would surface only at exit.
  if (std::fputs(out.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    err += std::string("vexmarch: cannot write the list of best waves: ") + std::strerror(errno) +
           "\n";
    status = 1;
  }
  std::fputs(err.c_str(), stderr);
  return status;
}
