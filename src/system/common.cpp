// The parts of system.h that are the same on every system.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "kit/platform.h"
#include "system/system.h"

namespace {

// No file of the game's own comes near this; a larger file is not one of ours.
constexpr size_t kMaxGameFileBytes = 64u * 1024 * 1024;
// How far the buffer grows at a time when a file turns out longer than its reported size.
constexpr size_t kReadPiece = 65536;
constexpr int kLockPollMilliseconds = 10;

}  // namespace

// Printable ASCII stays as it is and every other byte becomes \x and two digits, so a newline
// reads \x0a. A backslash is kept too, so the result is for people to read, not for turning back
// into bytes.
std::string printableBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  // Unsigned, because a negative char would index kHex out of its bounds.
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
  }
  return out;
}

// When no folder is found the file name is not added: the caller gets the string as userFolder
// left it, and the reason is dropped.
std::string userFilePath(const char* variable, const char* fallback, const char* file) {
  std::string folder;
  std::string reason;
  return userFolder(variable, fallback, folder, reason) ? folder + "/" + file : folder;
}

// The reported size only sets the first buffer; reading goes on until the file gives 0 bytes, and
// the limit is tested against both the size and the bytes that really came. On failure the text is
// empty and the problem is never None.
bool readWholeFile(const std::string& path, size_t maxBytes, std::string& text,
                   ReadProblem& problem, std::string& reason) {
  text.clear();
  problem = ReadProblem::None;
  SystemFile file;
  std::uint64_t size = 0;
  if (!openToRead(path, file, size, problem, reason)) return false;
  bool ok = size <= maxBytes;
  if (!ok) {
    reason = "file too large";
    problem = ReadProblem::TooLarge;
  }
  // One byte of room past the size, to see a file that grew while it was read.
  if (ok) text.resize(static_cast<size_t>(size) + 1);
  size_t used = 0;
  while (ok) {
    // Used is at most maxBytes here, so there is always room for at least one more byte. A read
    // into no room could return 0 and pass for the end of the file, and the byte past the limit is
    // what shows that a file is too large.
    if (used == text.size()) text.resize(std::min(maxBytes + 1, used + kReadPiece));
    const long long got = readFromFile(file, text.data() + used, text.size() - used, reason);
    if (got < 0) {
      ok = false;
    } else if (got == 0) {
      break;
    } else {
      used += static_cast<size_t>(got);
      if (used > maxBytes) {
        ok = false;
        reason = "file too large";
        problem = ReadProblem::TooLarge;
      }
    }
  }
  closeFile(file);
  // A failed read sets only the reason, so its kind is filled in here.
  if (!ok && problem == ReadProblem::None) problem = ReadProblem::Other;
  text.resize(ok ? used : 0);
  return ok;
}

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  std::string text;
  ReadProblem problem = ReadProblem::None;
  const bool read = readWholeFile(path, kMaxGameFileBytes, text, problem, reason);
  bytes.assign(text.begin(), text.end());
  return read;
}

// Tries once, then again every 10 ms until the wait is used up: a wait of 25 tries at 0, 10, 20
// and 30, a wait of 0 just once. The caller's lock is set only on Locked and is then the caller's
// to release; the other results release what was opened here.
LockResult lockFile(const std::string& path, int waitMilliseconds, FileLock& lock,
                    std::string& reason) {
  const std::string lockPath = path + ".lock";
  FileLock held;
  if (!openLockFile(lockPath, true, held, reason)) {
    // The lock needs no writing: a lock file made read-only locks as well.
    std::string again;
    // The second message goes to its own string, so a failure reports why the first attempt
    // failed.
    if (!openLockFile(lockPath, false, held, again)) return LockResult::Failed;
  }
  for (int waited = 0;; waited += kLockPollMilliseconds) {
    const LockResult result = tryLockFile(held, lockPath, reason);
    if (result == LockResult::Locked) lock = held;
    if (result == LockResult::Failed) unlockFile(held);
    if (result != LockResult::Busy) return result;
    if (waited >= waitMilliseconds) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMilliseconds));
  }
  unlockFile(held);
  reason = "another game holds " + lockPath;
  return LockResult::Busy;
}

// The folder beside the program wins when both hold pictures, and is also the answer when neither
// does.
std::string dataFolder(const std::string& programFolder) {
  const std::string beside = besideFolder(programFolder);
  const std::string installed = installedFolder(programFolder);
  if (!hasPictures(beside) && hasPictures(installed)) return installed;
  return beside;
}

std::string missingDataReport(const std::string& programFolder) {
  const std::string beside = besideFolder(programFolder);
  const std::string installed = installedFolder(programFolder);
  if (hasPictures(beside) || hasPictures(installed)) return "";
  return "vexmarch: the game's data (pix, snd, docs) is neither in " + beside + " nor in " +
         installed;
}

// Worked out on the first call and kept, so data that appears or moves later does not change the
// answer.
const std::string& gameFolder() {
  static const std::string folder = dataFolder(programFolder());
  return folder;
}

// Looks at the disk again on each call instead of using the folder that gameFolder keeps.
bool gameDataFound() {
  const std::string report = missingDataReport(programFolder());
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  return report.empty();
}

// The game writes "\" between folder and file; the folder itself may hold any byte.
std::string gamePath(const char* relative) {
  // Only the relative part is changed. It is joined to the folder with nothing between, so the
  // separator must come from one of the two.
  std::string name = relative;
  std::replace(name.begin(), name.end(), '\\',
               static_cast<char>(std::filesystem::path::preferred_separator));
  return gameFolder() + name;
}
