// vexmarch.exe is a window program, so no console opens when a player double-clicks it.
// Such a program starts with standard streams only where its starter gave some (a pipe,
// a file); started from a console, it borrows that console, so that --help, --version
// and --scores print there and problems show up. This runs before main.
#include <windows.h>

#include <cstdio>

namespace {

bool hasStream(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

const bool borrowedConsole = [] {
  const bool out = hasStream(STD_OUTPUT_HANDLE);
  const bool err = hasStream(STD_ERROR_HANDLE);
  if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
  return true;
}();

}  // namespace
