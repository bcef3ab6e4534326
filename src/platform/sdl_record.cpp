// The input recording: with VEXMARCH_RECORD naming a file, every input snapshot the game
// reads is written there as a vexmarch-sim script, so a real session replays in the
// runner frame for frame. Without it nothing is opened and a frame costs one test.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl_window.h"

namespace {

std::FILE* file = nullptr;
InputSnapshot written;     // the input as the script stands so far
long presented = 0;        // every presented frame, also after a quit request
long unchanged = 0;        // frames presented since the last `frames` line
bool quitWritten = false;  // nothing the game reads afterwards reaches a replay

void writeHeld(const char* name, bool was, bool is) {
  if (was != is) std::fprintf(file, "%s %s\n", is ? "press" : "release", name);
}

void writeChanges(const InputSnapshot& from, const InputSnapshot& to, bool withMouse) {
  if (withMouse || from.cursor.x != to.cursor.x || from.cursor.y != to.cursor.y)
    std::fprintf(file, "mouse %d %d\n", to.cursor.x, to.cursor.y);
  writeHeld("left", from.left, to.left);
  writeHeld("right", from.right, to.right);
  for (size_t i = 0; i < kKeyBindings.size(); ++i)
    writeHeld(kKeyBindings[i].name, from.keys[i], to.keys[i]);
}

bool sameInput(const InputSnapshot& a, const InputSnapshot& b) {
  return a.cursor.x == b.cursor.x && a.cursor.y == b.cursor.y && a.left == b.left &&
         a.right == b.right && a.keys == b.keys;
}

}  // namespace

// The path is used as given; a file that cannot be opened leaves the game unrecorded.
void startRecording() {
  const char* path = std::getenv("VEXMARCH_RECORD");
  if (!path || !*path) return;
  file = std::fopen(path, "w");
  if (!file) {
    std::fprintf(stderr, "vexmarch: cannot record the input to %s: %s\n", path,
                 std::strerror(errno));
    return;
  }
  std::fputs("# the input of a vexmarch session, for vexmarch-sim\n", file);
  written = inputSnapshot();
  writeChanges(InputSnapshot{}, written, true);
}

void recordFrame(bool quitRequested) {
  if (!file) return;
  ++presented;
  if (quitWritten) return;
  ++unchanged;
  const InputSnapshot& now = inputSnapshot();
  if (!quitRequested && sameInput(now, written)) return;
  std::fprintf(file, "frames %ld\n", unchanged);
  unchanged = 0;
  writeChanges(written, now, false);
  written = now;
  if (quitRequested) {
    std::fputs("quit\n", file);
    quitWritten = true;
  }
}

void stopRecording() {
  if (!file) return;
  // The game ended by itself before presenting one more frame; a count it never reaches
  // lets the replay end the same way.
  if (!quitWritten) std::fprintf(file, "frames %ld\n", unchanged + 1);
  std::fprintf(file, "# presented %ld frames\n", presented);
  if (std::fclose(file) != 0)
    std::fprintf(stderr, "vexmarch: the input recording is incomplete: %s\n", std::strerror(errno));
  file = nullptr;
}
