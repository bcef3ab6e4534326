// vexmarch-sim: runs the whole program on the headless platform, driven by a script,
// and writes what happened as JSON lines.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "fleet/fleet.h"
#include "headless/headless.h"
#include "kit/recording.h"
#include "screens/screens.h"
#include "sim/dump.h"
#include "sim/script.h"
#include "system/system.h"

namespace {

constexpr int kFailed = 2;  // a bad script, a script that cannot be read, lost output

Script script;
size_t next = 0;            // the next command to run
long long framesLeft = 0;   // of the running `frames` command
bool quitCommanded = false; // a `quit` ran: the program ends when its loop reads it
bool ended = false;         // no more commands run
const char* endReason = nullptr;

// Each line goes out whole, so a run that is stopped keeps every line written whole.
void emit(std::string line) {
  line += '\n';
  std::string reason;
  if (!writeWholeLine(line, reason)) {
    std::fprintf(stderr, "vexmarch-sim: cannot write the output: %s\n", reason.c_str());
    std::exit(kFailed);
  }
}

// Runs commands up to the next `frames`; at the end of the script the window asks to quit.
void runCommands() {
  Command c;
  while (!ended) {
    if (!nextCommand(script, next, c)) {
      ended = true;
      if (!quitCommanded) endReason = "script";
      headless::setQuit(true);
      return;
    }
    switch (c.op) {
      case Op::Mouse: headless::setMouse(static_cast<int>(c.a), static_cast<int>(c.b)); break;
      case Op::Press:
      case Op::Release: {
        const bool down = c.op == Op::Press;
        if (c.a < 0)
          headless::setButton(c.a == kLeftButton ? 0 : 1, down);
        else
          headless::setKey(static_cast<int>(c.a), down);
        break;
      }
      case Op::Frames: framesLeft = c.a; return;
      case Op::Quit:
        quitCommanded = true;
        endReason = "quit";
        headless::setQuit(true);
        break;
      case Op::Set: applySet(c); break;
      case Op::ClearFleet: clearFleet(); break;
      case Op::Dump: emit(dumpLine(false)); break;
      case Op::DumpDraws: emit(dumpLine(true)); break;
    }
  }
}

void onFrame() {
  if (ended) return;
  // A screen that has seen the quit request may still present a frame on its way out.
  if (quitCommanded && headless::quitSeen()) {
    ended = true;
    return;
  }
  if (--framesLeft <= 0) runCommands();
}

// A recording of the real game that lacks its trailer was cut short: the game was
// killed or its disk filled. Its whole lines replay as far as they go.
struct RecordingCheck {
  bool isRecording = false;
  bool hasTrailer = false;
  void see(const std::string& line, int number) {
    if (number == 1) isRecording = line == kRecordingHeader;
    if (line.starts_with(kRecordingTrailer)) hasTrailer = true;
  }
  bool cutShort() const { return isRecording && !hasTrailer; }
};

// Reads and checks the whole script, a line at a time, so that a script costs its packed
// commands and never more than one line of text.
bool readScript(std::FILE* in, const std::string& name) {
  std::string line;
  std::string error;
  RecordingCheck recording;
  int number = 1;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    for (size_t at = 0; at < got;) {
      const void* found = std::memchr(buffer + at, '\n', got - at);
      const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - buffer) : got;
      line.append(buffer + at, std::min(end - at, kMaxScriptLineBytes + 1 - line.size()));
      at = end;
      if (!found && line.size() <= kMaxScriptLineBytes) continue;
      if (!parseScriptLine(line, number, script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
      }
      recording.see(line, number);
      line.clear();
      ++number;
      ++at;
    }
  }
  if (std::ferror(in)) {
    std::fprintf(stderr, "vexmarch-sim: cannot read %s: %s\n", printableBytes(name).c_str(),
                 std::strerror(errno));
    return false;
  }
  if (!line.empty() && !parseScriptLine(line, number, script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  if (!line.empty()) recording.see(line, number);
  if (recording.cutShort())
    std::fprintf(stderr, "vexmarch-sim: %s: the recording was cut short; it replays as far as "
                 "it got\n", printableBytes(name).c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  openClosedStandardFiles();
  treatFileSizeLimitAsWriteError();
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexmarch-sim SCRIPT   (a file, or - for standard input)\n");
    return kFailed;
  }
  const std::string path = argv[1];
  std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!in) {
    std::fprintf(stderr, "vexmarch-sim: cannot read %s: %s\n", printableBytes(path).c_str(),
                 std::strerror(errno));
    return kFailed;
  }
  bool read = false;
  try {
    read = readScript(in, path);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vexmarch-sim: the script does not fit in memory\n");
  }
  if (in != stdin) std::fclose(in);
  if (!read) return kFailed;
  startUp("");
  runCommands();
  headless::setFrameHook(onFrame);
  runTitle(game.gameWindow);
  shutDown();
  emit(endLine(headless::framesPresented(), endReason ? endReason : "exit"));
  return 0;
}
