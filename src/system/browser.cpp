// A browser page's forms of system.h beside the files of posix.cpp, whose file system
// the page's own behaves as: the game's data at the root of it, documents in a tab of the
// browser's, and waits that give the browser its turn. The runner under node is built
// with these too, and finds its data beside its script.
#include <emscripten.h>

#include "system/system.h"

// Under node the program is the script, whose folder node names; a page has none, and
// keeps the game's data at the root of its file system.
std::string programFolder() {
  return emscripten_run_script_string("typeof __dirname === 'string' ? __dirname : '/'");
}

// A tab of the browser's own choosing; the game's files are served beside the page.
void showDocument(const char* path, bool) {
  const char* address = path[0] == '/' ? path + 1 : path;
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, address);
}

void pauseFor(uint32_t ms) { emscripten_sleep(ms); }
