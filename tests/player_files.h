// Small helpers for the tests of the player's files (the record of best waves and the
// display choice): reading and writing whole files and showing their text in a failure.
// Plain std::filesystem, so that the suites run natively and under wine alike.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "player/best_waves.h"

// The record as the game writes it today: the header, then the games.
inline std::string current(const std::string& lines) {
  return std::string(kBestWavesHeader) + "\n" + lines;
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " | ") + line;
  return text;
}

// A file's text for a failure's message: a record of megabytes is cut short.
inline std::string shown(const std::string& text) {
  constexpr size_t kShown = 200;
  return text.size() <= kShown ? text
                               : text.substr(0, kShown) + "... (" + std::to_string(text.size()) +
                                     " bytes)";
}
