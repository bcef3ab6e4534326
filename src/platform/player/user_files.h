// The player's own files beyond the game's data: the remembered window choice and the
// record of finished games. Plain file work with no SDL, so the tests can use it.
#pragma once

#include <string>

// The game's folder under an XDG base folder: $VARIABLE/vexmarch when VARIABLE is set
// to an absolute path, else ~/FALLBACK/vexmarch (FALLBACK such as ".config"). Empty
// when neither can be found. Nothing is created.
std::string userFolder(const char* variable, const char* fallback);

// Creates the folder and its missing parents (mode 0700 for new ones).
bool makeFolders(const std::string& folder, std::string& reason);

// Reads a small text file whole; false with a reason when it is missing, not a
// regular file, larger than maxBytes or unreadable. `missing` tells the first case.
bool readTextFile(const std::string& path, size_t maxBytes, std::string& text, bool& missing,
                  std::string& reason);

// Replaces the file with `text` so that a crash or a full disk leaves either the old
// file or the new one, never a mix: a new file beside it, written, flushed to disk,
// then renamed over the old one. On failure the old file is untouched.
bool replaceFile(const std::string& path, const std::string& text, std::string& reason);
