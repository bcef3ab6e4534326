// usage: vexmarch-first-frame GAME [ARGUMENT...]
// Launches the game and watches the X display named by DISPLAY every 2 ms, as a
// screenshot poll would but without starting a program for every look: prints the
// milliseconds from the launch to the window titled Vexmarch appearing and to its first
// frame that is not black, then ends the game. Rows spread over the window stand for
// the whole frame, so that the looking takes little from the game it times.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

constexpr long kPollNanoseconds = 2'000'000;
constexpr double kGiveUpMs = 15'000;
constexpr int kRowStep = 30;  // every 30th row of the window is looked at

double msSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) * 1e3 +
         static_cast<double>(now.tv_nsec - start.tv_nsec) * 1e-6;
}

// A window may vanish between two requests; its errors mean only "not yet".
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Without a window manager the game's window is a child of the root.
Window findGameWindow(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::strcmp(name, "Vexmarch") == 0) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

bool showsSomething(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  for (int y = 0; y < attributes.height; y += kRowStep) {
    XImage* row = XGetImage(display, window, 0, y, attributes.width, 1, AllPlanes, ZPixmap);
    if (!row) continue;
    bool lit = false;
    for (int x = 0; x < row->width && !lit; ++x) lit = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
    XDestroyImage(row);
    if (lit) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vexmarch-first-frame GAME [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "vexmarch-first-frame: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignoreError);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t game = 0;
  if (posix_spawnp(&game, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::fprintf(stderr, "vexmarch-first-frame: cannot start %s\n", argv[1]);
    return 2;
  }
  const timespec pause{0, kPollNanoseconds};
  Window window = 0;
  double windowMs = -1;
  double frameMs = -1;
  while (frameMs < 0 && msSince(start) < kGiveUpMs) {
    if (window == 0 && (window = findGameWindow(display)) != 0) windowMs = msSince(start);
    if (window != 0 && showsSomething(display, window)) frameMs = msSince(start);
    if (frameMs < 0) nanosleep(&pause, nullptr);
  }
  kill(game, SIGTERM);
  waitpid(game, nullptr, 0);
  XCloseDisplay(display);
  if (frameMs < 0) {
    std::fprintf(stderr, "vexmarch-first-frame: no frame within %.0f ms\n", kGiveUpMs);
    return 1;
  }
  std::printf("window %.0f ms, first frame %.0f ms\n", windowMs, frameMs);
  return 0;
}
