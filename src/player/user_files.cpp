// The parts of user_files.h that are the same on every system.
#include "player/user_files.h"

std::string printableBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  // The unsigned type keeps the table index in range: byte 0xe9 gives 14 and 9, written "\xe9". A
  // backslash passes unchanged.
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

std::string userFilePath(const char* variable, const char* fallback, const char* file) {
  std::string folder;
  std::string reason;
  // On failure the file name is not appended, so callers can test for an empty path.
  return userFolder(variable, fallback, folder, reason) ? folder + "/" + file : folder;
}
