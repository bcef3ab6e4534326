// The Windows forms of the runner helpers in test_support.h: the script in a file of the
// system's temporary folder, the runner started directly with its output in files.
#include <windows.h>

#include <fstream>
#include <sstream>

#include "system/wide.h"
#include "test_support.h"

namespace sim {

namespace {

// Reads the bytes as they stand, with no newline translation; a file that cannot be opened gives
// an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(widen(path).c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A new empty file of our own in the temporary folder.
std::string temporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // A length above MAX_PATH means the folder was not usable from the buffer. The 0 makes
  // GetTempFileNameW pick a unique name and create the file, which reserves it.
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"vxm", 0, path) == 0) return "";
  return narrow(path);
}

// The child can use the handle as its output only because it is marked inheritable here and
// CreateProcessW is told to inherit. CREATE_ALWAYS empties a file left from before.
HANDLE inheritableFile(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{.nLength = sizeof inherit, .lpSecurityDescriptor = nullptr,
                              .bInheritHandle = TRUE};
  return CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The caller owns the file returned; an empty path means failure.
std::string writeScript(const std::string& script) {
  const std::string path = temporaryFile();
  if (path.empty()) return "";
  std::ofstream out(widen(path).c_str(), std::ios::binary);
  out.write(script.data(), static_cast<std::streamsize>(script.size()));
  // Closing flushes the last bytes, so the check after it also catches a write that fails only
  // then.
  out.close();
  if (out) return path;
  DeleteFileW(widen(path).c_str());
  return "";
}

// The exit code stays -1 if the program never starts. With an output path given, that file is kept
// and lines stays empty.
Result runPath(const std::string& scriptPath, const std::string& output,
               const std::string& program) {
  Result result;
  result.exitCode = -1;
  // This file only reserves a unique name: x.tmp gives x.tmp.out and x.tmp.err.
  const std::string base = temporaryFile();
  if (base.empty()) return result;
  const std::string out = output.empty() ? base + ".out" : output;
  const std::string err = base + ".err";
  const HANDLE outFile = inheritableFile(out);
  const HANDLE errFile = inheritableFile(err);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = outFile;
  start.hStdError = errFile;
  // The quotes keep paths with spaces whole, and CreateProcessW needs a writable buffer.
  std::wstring command = L"\"" + widen(program) + L"\" \"" + widen(scriptPath) + L"\"";
  PROCESS_INFORMATION process{};
  if (outFile != INVALID_HANDLE_VALUE && errFile != INVALID_HANDLE_VALUE &&
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // Neither handle shares deletion, so DeleteFileW would fail while they are open.
  CloseHandle(outFile);
  CloseHandle(errFile);
  if (output.empty()) {
    std::istringstream lines(slurp(out));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) result.lines.push_back(nlohmann::json::parse(line));
    DeleteFileW(widen(out).c_str());
  }
  result.errors = slurp(err);
  DeleteFileW(widen(base).c_str());
  DeleteFileW(widen(err).c_str());
  return result;
}

}  // namespace sim
