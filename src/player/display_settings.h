// The player's last display choice (scale, full screen, classic frames, and the music with
// it), remembered between runs in $XDG_CONFIG_HOME/vexmarch/display (or
// ~/.config/vexmarch/display). Only the game's entry point reads and writes it;
// vexmarch-sim never does.
#pragma once

#include <string>
#include <string_view>

#include "kit/platform.h"

// A plain whole number from 1 to kMaxDisplayScale, as the file and the command line give it.
inline bool parseDisplayScale(std::string_view text, int& scale) {
  if (text.empty() || text.size() > 2) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxDisplayScale) return false;
  scale = value;
  return true;
}

std::string formatDisplaySettings(const DisplayChoice& choice);

// Empty when neither XDG_CONFIG_HOME nor HOME gives a folder.
std::string displaySettingsPath();

// A missing file is the first run: the defaults, silently. An unreadable or garbled
// one gives the defaults with one line on standard error, and is left as it is.
DisplayChoice loadDisplayChoice(const std::string& path);

// Writes the choice safely (a new file renamed over the old one); on failure one line
// on standard error, and the old file stays.
bool saveDisplayChoice(const std::string& path, const DisplayChoice& choice);
