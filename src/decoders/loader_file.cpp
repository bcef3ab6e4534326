// The parts of loader_file.h that are the same on every system; the system's own file
// calls are in loader_file_posix.cpp and loader_file_windows.cpp.
#include "decoders/loader_file.h"

#include <cstdio>

void reportLoadError(const char* path, const std::string& reason) {
  std::fprintf(stderr, "vexmarch: %s: %s\n", path, reason.c_str());
}

std::string dataFolder(const std::string& executableFolder) {
  const std::string beside = besideFolder(executableFolder);
  const std::string installed = installedFolder(executableFolder);
  if (!hasPictures(beside) && hasPictures(installed)) return installed;
  return beside;
}

std::string missingDataReport(const std::string& executableFolder) {
  const std::string beside = besideFolder(executableFolder);
  const std::string installed = installedFolder(executableFolder);
  if (hasPictures(beside) || hasPictures(installed)) return "";
  return "vexmarch: the game's data (pix, snd, docs) is neither in " + beside + " nor in " +
         installed;
}
