// Writing a generated sound as the plain 16-bit PCM mono WAV file the game loads.
#pragma once

#include <string>
#include <vector>

// Samples from -1 to 1; a file that cannot be written throws std::runtime_error.
void writeWav(const std::string& path, const std::vector<double>& mix, int rate);
