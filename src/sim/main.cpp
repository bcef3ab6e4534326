// vexmarch-sim: runs the whole program on the headless platform, driven by a script,
// and writes what happened as JSON lines.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "fleet/fleet.h"
#include "platform/headless.h"
#include "shell/screens.h"
#include "sim/dump.h"
#include "sim/script.h"

namespace {

std::vector<Command> script;
size_t next = 0;         // the next command to run
long long framesLeft = 0;  // of the running `frames` command
const char* endReason = nullptr;

void emit(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// Runs commands up to the next `frames`; at the end of the script the window asks to quit.
void runCommands() {
  while (!endReason) {
    if (next == script.size()) {
      endReason = "script";
      headless::setQuit(true);
      return;
    }
    const Command& c = script[next++];
    switch (c.op) {
      case Op::Mouse: headless::setMouse(static_cast<int>(c.a), static_cast<int>(c.b)); break;
      case Op::Press:
      case Op::Release: {
        const bool down = c.op == Op::Press;
        if (c.a < 0)
          headless::setButton(c.a == -1 ? 0 : 1, down);
        else
          headless::setKey(static_cast<int>(c.a), down);
        break;
      }
      case Op::Frames: framesLeft = c.a; return;
      case Op::Quit:
        endReason = "quit";
        headless::setQuit(true);
        return;
      case Op::Set: applySet(c); break;
      case Op::ClearFleet: clearFleet(); break;
      case Op::Dump: emit(dumpLine(false)); break;
      case Op::DumpDraws: emit(dumpLine(true)); break;
    }
  }
}

void onFrame() {
  if (endReason) return;
  if (--framesLeft <= 0) runCommands();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexmarch-sim SCRIPT   (a file, or - for standard input)\n");
    return 2;
  }
  std::ifstream file;
  const std::string path = argv[1];
  if (path != "-") {
    file.open(path);
    if (!file) {
      std::fprintf(stderr, "vexmarch-sim: cannot read %s\n", path.c_str());
      return 2;
    }
  }
  std::string error;
  if (!parseScript(path == "-" ? std::cin : file, script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  startUp("");
  runCommands();
  headless::setFrameHook(onFrame);
  runTitle(game.gameWindow);
  shutDown();
  emit(endLine(headless::framesPresented(), endReason ? endReason : "exit"));
  return 0;
}
