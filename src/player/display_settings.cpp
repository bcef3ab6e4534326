/*
 * Keeps the player's display choice as key=value text in one file. Loading reads the file whole
 * and parses it into a scratch choice that is handed over only when every line was good, so the
 * caller gets the file's settings or plain defaults, never a mix. Saving formats the choice and
 * replaces the file while holding its lock.
 */
#include "player/display_settings.h"

#include <cstdio>

#include "system/system.h"

namespace {

constexpr size_t kMaxSettingsBytes = 4096;
constexpr const char* kSettingsFile = "display";
constexpr int kLockWaitMilliseconds = 1000;

// The result is a view into the caller's text, so it lives no longer than that text. Dropping "\r"
// is what lets a file with CRLF endings parse.
std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// An unknown key leaves `flag` null and is refused like a bad value. Matching is exact: "Yes" or
// "1" for a flag makes the line garbled.
bool parseSetting(std::string_view key, std::string_view value, DisplayChoice& choice) {
  if (key == "scale") return parseDisplayScale(value, choice.scale);
  bool* flag = key == "fullscreen" ? &choice.fullscreen
               : key == "classic"  ? &choice.classic
               : key == "music"    ? &choice.music
                                   : nullptr;
  if (!flag || (value != "yes" && value != "no")) return false;
  *flag = value == "yes";
  return true;
}

// The file's text: "scale=N", "fullscreen=yes|no", "classic=yes|no" and "music=yes|no"
// lines, blank lines and "#" comments. A key may be left out (it keeps its default);
// anything else is garbled.
bool parseDisplaySettings(const std::string& text, DisplayChoice& choice, std::string& reason) {
  DisplayChoice read;
  std::string_view rest = text;
  // The number steps on blank and comment lines too, so the message names the line an editor
  // shows.
  for (int number = 1; !rest.empty(); ++number) {
    const size_t end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    // A last line without a newline has to end the loop here: npos + 1 wraps to 0 and would give
    // the same text again for ever.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    // The first "=" splits the line, so "scale=2=3" has the value "2=3", which is refused.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos ||
        !parseSetting(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), read)) {
      reason =
          "line " + std::to_string(number) + " is not a setting: '" + printableBytes(line) + "'";
      return false;
    }
  }
  choice = read;
  return true;
}

}  // namespace

// What is written here must pass parseDisplaySettings; a scale outside 1..kMaxDisplayScale would
// make the next load fall back to the defaults.
std::string formatDisplaySettings(const DisplayChoice& choice) {
  return "# Vexmarch's display, as the player last left it\nscale=" +
         std::to_string(choice.scale) + "\nfullscreen=" + (choice.fullscreen ? "yes" : "no") +
         "\nclassic=" + (choice.classic ? "yes" : "no") +
         "\nmusic=" + (choice.music ? "yes" : "no") + "\n";
}

std::string displaySettingsPath() {
  return userFilePath("XDG_CONFIG_HOME", ".config", kSettingsFile);
}

DisplayChoice loadDisplayChoice(const std::string& path) {
  DisplayChoice choice;
  if (path.empty()) return choice;
  std::string text;
  std::string reason;
  ReadProblem problem = ReadProblem::None;
  if (!readWholeFile(path, kMaxSettingsBytes, text, problem, reason)) {
    if (problem != ReadProblem::Missing)
      std::fprintf(stderr, "vexmarch: %s: %s; the display starts as the default\n",
                   printableBytes(path).c_str(), reason.c_str());
    return choice;
  }
  if (!parseDisplaySettings(text, choice, reason))
    std::fprintf(stderr, "vexmarch: %s: %s; the display starts as the default\n",
                 printableBytes(path).c_str(), reason.c_str());
  return choice;
}

bool saveDisplayChoice(const std::string& path, const DisplayChoice& choice) {
  std::string reason;
  // The path carries no reason for being empty, so userFolder is asked again just for its phrase.
  if (path.empty()) {
    std::string folder;
    userFolder("XDG_CONFIG_HOME", ".config", folder, reason);
    std::fprintf(stderr, "vexmarch: cannot remember the display choice: %s\n", reason.c_str());
    return false;
  }
  FileLock lock;
  const size_t slash = path.rfind('/');
  // Each later step runs only while `saved` holds, so the reason printed is that of the step that
  // failed.
  bool saved = slash != std::string::npos && makeFolders(path.substr(0, slash), reason);
  // A game that closes at the same moment saves next; the choice is only a convenience.
  saved = saved && lockFile(path, kLockWaitMilliseconds, lock, reason) == LockResult::Locked;
  if (saved && fileIsReadOnly(path)) {
    saved = false;
    reason = "it is read-only";
  }
  saved = saved && replaceFile(path, formatDisplaySettings(choice), reason);
  // Reached also when no lock was taken, with the handle then possibly still -1.
  unlockFile(lock);
  if (!saved)
    std::fprintf(stderr, "vexmarch: cannot remember the display choice in %s: %s\n",
                 printableBytes(path).c_str(), reason.c_str());
  return saved;
}
