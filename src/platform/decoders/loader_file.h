// Helpers the file decoders share: reading a whole file and reporting a broken one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads every byte of the file; on failure bytes is empty and reason says why.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason);

// The one line on standard error for a file that could not be used.
void reportLoadError(const char* path, const std::string& reason);

// The folder (ending in "/") that holds pix, snd and docs: the executable's own folder,
// as in the build tree, else ../share/vexmarch from an installed bin/, so that a moved
// installation still finds them. The executable's folder when neither has pix/, so a
// missing file is reported where it was first looked for.
std::string dataFolder(const std::string& executableFolder);
