/*
 * Turns the display settings file into a DisplayChoice and back. Loading reads a small text of
 * key=value lines and falls back to the default choice, with a line on standard error unless the
 * file is merely missing. Saving creates the folder and replaces the whole file. The words
 * formatDisplaySettings writes must remain ones that parseSetting accepts.
 */
#include "player/display_settings.h"

#include <cstdio>

#include "player/user_files.h"

namespace {

constexpr size_t kMaxSettingsBytes = 4096;
constexpr const char* kSettingsFile = "display";

// Drops the carriage return too, so files with Windows line ends parse. The result points into the
// caller's text, which must outlive it.
std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// An unknown key is an error like a bad value, and "Yes" is not "yes".
bool parseSetting(std::string_view key, std::string_view value, DisplayChoice& choice) {
  if (key == "scale") return parseDisplayScale(value, choice.scale);
  if (key != "fullscreen") return false;
  if (value != "yes" && value != "no") return false;
  choice.fullscreen = value == "yes";
  return true;
}

}  // namespace

bool parseDisplaySettings(const std::string& text, DisplayChoice& choice, std::string& reason) {
  // Filled in place of choice, which therefore stays untouched if a later line fails. A key the
  // file leaves out keeps its default.
  DisplayChoice read;
  std::string_view rest = text;
  for (int number = 1; !rest.empty(); ++number) {
    const size_t end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // Skipped lines still raise the number, so the one reported matches the file.
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first equals sign: "fullscreen=yes=no" has the value "yes=no" and is refused.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos ||
        !parseSetting(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), read)) {
      reason = "line " + std::to_string(number) + " is not a setting: '" + std::string(line) + "'";
      return false;
    }
  }
  choice = read;
  return true;
}

std::string formatDisplaySettings(const DisplayChoice& choice) {
  return "# Vexmarch's display, as the player last left it\nscale=" +
         std::to_string(choice.scale) + "\nfullscreen=" + (choice.fullscreen ? "yes" : "no") +
         "\n";
}

std::string displaySettingsPath() {
  const std::string folder = userFolder("XDG_CONFIG_HOME", ".config");
  return folder.empty() ? folder : folder + "/" + kSettingsFile;
}

DisplayChoice loadDisplayChoice(const std::string& path) {
  DisplayChoice choice;
  if (path.empty()) return choice;
  std::string text;
  std::string reason;
  bool missing = false;
  if (!readTextFile(path, kMaxSettingsBytes, text, missing, reason)) {
    // A missing file is normal before the first save, so it passes silently.
    if (!missing)
      std::fprintf(stderr, "vexmarch: %s: %s; the display starts as the default\n", path.c_str(),
                   reason.c_str());
    return choice;
  }
  // On failure choice still holds the defaults, so it can be returned either way.
  if (!parseDisplaySettings(text, choice, reason))
    std::fprintf(stderr, "vexmarch: %s: %s; the display starts as the default\n", path.c_str(),
                 reason.c_str());
  return choice;
}

bool saveDisplayChoice(const std::string& path, const DisplayChoice& choice) {
  std::string reason;
  const size_t slash = path.rfind('/');
  // The order matters: the folder must exist before replaceFile creates its temporary file there.
  // Each step runs only if those before it succeeded.
  const bool saved = !path.empty() && slash != std::string::npos &&
                     makeFolders(path.substr(0, slash), reason) &&
                     replaceFile(path, formatDisplaySettings(choice), reason);
  if (!saved)
    std::fprintf(stderr, "vexmarch: cannot remember the display choice in %s: %s\n",
                 path.empty() ? "a settings folder" : path.c_str(),
                 path.empty() ? "neither XDG_CONFIG_HOME nor HOME is set" : reason.c_str());
  return saved;
}
