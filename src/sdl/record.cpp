// The input recording: with VEXMARCH_RECORD naming a file, every input snapshot the game
// reads is written there as a vexmarch-sim script, so a real session replays in the
// runner frame for frame. Without it nothing is opened and a frame costs one test.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/recording.h"
#include "sdl/input.h"
#include "system/system.h"

namespace {

// One frame's lines: a count, the cursor, every button and key, and the quit.
constexpr size_t kFrameTextBytes = 512;

struct FrameText {
  char text[kFrameTextBytes];
  size_t used = 0;
};

OutputFile file;
const char* filePath = nullptr;
std::uint64_t whole = 0;   // bytes of the file that end with a whole frame
InputSnapshot written;     // the input as the script stands so far
long presented = 0;        // every presented frame, also after a quit request
long unchanged = 0;        // frames presented since the last `frames` line
bool quitWritten = false;  // nothing the game reads afterwards reaches a replay

void add(FrameText& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out.text + out.used, kFrameTextBytes - out.used, format, args);
  va_end(args);
  if (n > 0) out.used = std::min(kFrameTextBytes - 1, out.used + static_cast<size_t>(n));
}

void addHeld(FrameText& out, const char* name, bool was, bool is) {
  if (was != is) add(out, "%s %s\n", is ? "press" : "release", name);
}

void addChanges(FrameText& out, const InputSnapshot& from, const InputSnapshot& to,
                bool withMouse) {
  if (withMouse || from.cursor.x != to.cursor.x || from.cursor.y != to.cursor.y)
    add(out, "mouse %d %d\n", to.cursor.x, to.cursor.y);
  addHeld(out, kLeftButtonName, from.left, to.left);
  addHeld(out, kRightButtonName, from.right, to.right);
  for (size_t i = 0; i < kKeys.size(); ++i)
    addHeld(out, kKeys[i].name, from.keys[i], to.keys[i]);
}

// Gives up the recording at its first failed write, cut back to its last whole frame so
// that it still replays as far as it got.
void stopOnFailure(const std::string& reason) {
  const bool cut = cutOutputFile(file, whole);
  std::fprintf(stderr, "vexmarch: the input recording %s stops after %ld frames%s: %s\n",
               printableBytes(filePath).c_str(), presented, cut ? "" : ", its last line cut",
               reason.c_str());
  std::string ignored;
  closeOutputFile(file, ignored);
}

// Each frame's lines go out at once, so a game that is killed leaves whole lines.
void writeOut(const FrameText& out) {
  std::string reason;
  if (!writeOutputFile(file, out.text, out.used, reason)) {
    stopOnFailure(reason);
    return;
  }
  whole += out.used;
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
  std::string reason;
  if (!createOutputFile(path, file, reason)) {
    std::fprintf(stderr, "vexmarch: cannot record the input to %s: %s\n",
                 printableBytes(path).c_str(), reason.c_str());
    return;
  }
  filePath = path;
  FrameText out;
  add(out, "%s\n", kRecordingHeader);
  written = inputSnapshot();
  addChanges(out, InputSnapshot{}, written, true);
  writeOut(out);
}

void recordFrame(bool quitRequested) {
  if (file.handle < 0) return;
  ++presented;
  if (quitWritten) return;
  ++unchanged;
  const InputSnapshot& now = inputSnapshot();
  if (!quitRequested && sameInput(now, written)) return;
  FrameText out;
  add(out, "frames %ld\n", unchanged);
  unchanged = 0;
  addChanges(out, written, now, false);
  written = now;
  if (quitRequested) {
    add(out, "quit\n");
    quitWritten = true;
  }
  writeOut(out);
}

void stopRecording() {
  if (file.handle < 0) return;
  FrameText out;
  // The game ended by itself before presenting one more frame; a count it never reaches
  // lets the replay end the same way.
  if (!quitWritten) add(out, "frames %ld\n", unchanged + 1);
  add(out, "%s%ld frames\n", kRecordingTrailer, presented);
  writeOut(out);
  std::string reason;
  if (file.handle >= 0 && !closeOutputFile(file, reason))
    std::fprintf(stderr, "vexmarch: the input recording %s is incomplete: %s\n",
                 printableBytes(filePath).c_str(), reason.c_str());
}
