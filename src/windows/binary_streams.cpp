// The runner's script comes in and its JSON lines go out byte for byte, as on every
// other system: standard input and output start in text mode on Windows, which would
// turn "\n" into "\r\n" and end the input at a Ctrl-Z. This runs before main.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const bool binaryStreams = [] {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  return true;
}();

}  // namespace
