// Helpers the file decoders share: reading a whole file and reporting a broken one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads every byte of the file; on failure bytes is empty and reason says why.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason);

// The one line on standard error for a file that could not be used.
void reportLoadError(const char* path, const std::string& reason);
