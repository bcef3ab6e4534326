// What the decoders share beside their formats.
#include <cstdio>

#include "decoders/loaders.h"

void reportLoadError(const char* path, const std::string& reason) {
  std::fprintf(stderr, "vexmarch: %s: %s\n", path, reason.c_str());
}
