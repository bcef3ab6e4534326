// The Windows forms of system.h: wide-character calls on UTF-8 paths, so that folders
// with letters beyond ASCII work; every file in binary; the player's folder under the
// roaming application data; the game's data beside vexmarch.exe.
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "system/system.h"
#include "system/wide.h"

namespace {

// A new file is written as NAME.new-XXXXXX, as the POSIX form writes it.
constexpr wchar_t kTemporaryMark[] = L".new-";
constexpr size_t kTemporaryLetters = 6;
constexpr int kTemporaryTries = 100;
constexpr int kAsideNames = 100;
constexpr uint32_t kDocumentHandOverMs = 100;

std::string systemReason(const std::string& what, DWORD code = GetLastError()) {
  return what + ": " + systemMessage(code);
}

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t valueOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

size_t lastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

std::string folderOf(const std::string& path) {
  const size_t at = lastSeparator(path);
  return at == std::string::npos ? "." : path.substr(0, at + 1);
}

std::string nameOf(const std::string& path) {
  const size_t at = lastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widen(path).c_str()); }

bool isFolder(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool writeAll(HANDLE file, const char* bytes, size_t size) {
  while (size > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(file, bytes, piece, &wrote, nullptr)) return false;
    if (wrote == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes += wrote;
    size -= wrote;
  }
  return true;
}

// Our own temporary files for `name`: the name, the mark and six letters or digits.
bool isOurTemporary(const std::wstring_view entry, const std::wstring& name) {
  const std::wstring_view mark = kTemporaryMark;
  if (entry.size() != name.size() + mark.size() + kTemporaryLetters || !entry.starts_with(name) ||
      entry.substr(name.size(), mark.size()) != mark)
    return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(name.size() + mark.size()), entry.end(),
                     [](wchar_t c) {
                       return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                              (c >= L'0' && c <= L'9');
                     });
}

// A game killed in the middle of a save leaves its temporary file; the lock's holder
// knows no other save is under way.
void removeLeftTemporaries(const std::string& path) {
  const std::wstring folder = widen(folderOf(path));
  const std::wstring name = widen(nameOf(path));
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((folder + name + kTemporaryMark + L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (isOurTemporary(entry.cFileName, name)) DeleteFileW((folder + entry.cFileName).c_str());
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

// A new file PATH.new-XXXXXX of its own, as mkstemp makes one: the letters come from the
// clock and the process, and a name that is taken is tried again with the next. This
// only names files; it has nothing to do with the game's random source.
HANDLE createTemporary(const std::string& path, std::string& temporary) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Odd multipliers that carry the clock's fast-changing low bits into the letters, and
  // make each further try's letters unlike the last one's.
  constexpr unsigned long long kClockSpread = 2654435761ULL;
  constexpr unsigned long long kTryStep = 0x9E3779B97F4A7C15ULL;
  const unsigned long long nameStart = GetTickCount64() * kClockSpread ^ GetCurrentProcessId();
  for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
    temporary = path + narrow(kTemporaryMark);
    unsigned long long bits = nameStart + static_cast<unsigned long long>(attempt) * kTryStep;
    for (size_t i = 0; i < kTemporaryLetters; ++i) {
      temporary += kLetters[bits % (sizeof kLetters - 1)];
      bits /= sizeof kLetters - 1;
    }
    const HANDLE file = CreateFileW(widen(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// Windows keeps a program's own files under the user's roaming application data
// (%APPDATA%); the settings and the record share the game's folder there. Its path is
// written with "/", as the callers add their file names with it; Windows takes either.
bool userFolder(const char*, const char*, std::string& folder, std::string& reason) {
  wchar_t* appData = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &appData);
  if (SUCCEEDED(found)) folder = narrow(appData) + "/Vexmarch";
  CoTaskMemFree(appData);
  if (!SUCCEEDED(found)) {
    folder.clear();
    reason = "Windows gives no folder for application data";
    return false;
  }
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return true;
}

const char* userFolderShown() { return "%APPDATA%\\Vexmarch\\"; }

// Every missing folder from the drive down; a part that is there already is passed over
// (a drive's root cannot be created).
bool makeFolders(const std::string& folder, std::string& reason) {
  for (size_t end = 1; end <= folder.size(); ++end) {
    if (end < folder.size() && !isSeparator(folder[end])) continue;
    const std::string part = folder.substr(0, end);
    if (isFolder(part) || (part.size() == 2 && part[1] == ':')) continue;
    if (!CreateDirectoryW(widen(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      reason = systemReason("cannot create " + part);
      return false;
    }
  }
  if (!isFolder(folder)) {
    reason = folder + " is not a folder";
    return false;
  }
  return true;
}

// Read only when on a disk: a pipe or a device in its place would never end.
bool openToRead(const std::string& path, SystemFile& file, std::uint64_t& size,
                ReadProblem& problem, std::string& reason) {
  const HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    problem = missing ? ReadProblem::Missing : ReadProblem::Other;
    // A folder cannot be opened as a file; it is not a regular file.
    reason = isFolder(path) ? "not a regular file" : systemReason("cannot open", code);
    return false;
  }
  LARGE_INTEGER length{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
    CloseHandle(handle);
    problem = ReadProblem::Other;
    reason = "not a regular file";
    return false;
  }
  file.handle = valueOf(handle);
  size = static_cast<std::uint64_t>(length.QuadPart);
  return true;
}

long long readFromFile(SystemFile& file, char* bytes, size_t size, std::string& reason) {
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  if (ReadFile(handleOf(file.handle), bytes, want, &got, nullptr)) return got;
  reason = systemReason("cannot read");
  return -1;
}

void closeFile(SystemFile& file) {
  if (file.handle != -1) CloseHandle(handleOf(file.handle));
  file.handle = -1;
}

bool fileIsReadOnly(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Written beside the old file, flushed to the disk, then moved over it in one step: the
// move replaces the old file only once the new one is whole.
bool replaceFile(const std::string& path, const std::string& text, std::string& reason) {
  if (fileIsReadOnly(path)) {
    reason = path + " is read-only";
    return false;
  }
  removeLeftTemporaries(path);
  std::string temporary;
  const HANDLE file = createTemporary(path, temporary);
  if (file == INVALID_HANDLE_VALUE) {
    reason = systemReason("cannot create a file beside " + path);
    return false;
  }
  bool ok = writeAll(file, text.data(), text.size());
  if (!ok) reason = systemReason("cannot write");
  if (ok && !FlushFileBuffers(file)) {
    ok = false;
    reason = systemReason("cannot flush");
  }
  if (!CloseHandle(file) && ok) {
    ok = false;
    reason = systemReason("cannot close");
  }
  if (ok && !MoveFileExW(widen(temporary).c_str(), widen(path).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    reason = systemReason("cannot replace " + path);
  }
  if (!ok) DeleteFileW(widen(temporary).c_str());
  return ok;
}

// A move that does not replace claims the new name, so an earlier garbled file is never
// overwritten.
bool keepAside(const std::string& path, std::string& aside, std::string& reason) {
  for (int n = 1; n <= kAsideNames; ++n) {
    aside = path + ".garbled";
    if (n > 1) aside.append("-").append(std::to_string(n));
    if (MoveFileExW(widen(path).c_str(), widen(aside).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
      reason = systemReason("cannot keep it aside as " + aside, code);
      return false;
    }
  }
  reason = "no free name to keep it aside";
  return false;
}

bool openLockFile(const std::string& lockPath, bool writable, FileLock& lock,
                  std::string& reason) {
  constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE file =
      CreateFileW(widen(lockPath).c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                  kShared, nullptr, writable ? OPEN_ALWAYS : OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = systemReason("cannot open the lock " + lockPath);
    return false;
  }
  lock.handle = valueOf(file);
  return true;
}

// A byte range lock on the lock file; Windows lets it go when the handle closes, also
// when the game is killed.
LockResult tryLockFile(FileLock& lock, const std::string& lockPath, std::string& reason) {
  OVERLAPPED whole{};
  if (LockFileEx(handleOf(lock.handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                 0, &whole))
    return LockResult::Locked;
  const DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockResult::Busy;
  reason = systemReason("cannot lock " + lockPath, code);
  return LockResult::Failed;
}

// Unlocked at once: a closed handle's lock goes only when the system gets to it.
void unlockFile(FileLock& lock) {
  if (lock.handle == -1) return;
  OVERLAPPED whole{};
  UnlockFileEx(handleOf(lock.handle), 0, 1, 0, &whole);
  CloseHandle(handleOf(lock.handle));
  lock.handle = -1;
}

std::string todaysDate() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  char date[16];
  const int length = std::snprintf(date, sizeof date, "%04u-%02u-%02u", local.wYear, local.wMonth,
                                   local.wDay);
  return length == 10 ? date : std::string();
}

bool createOutputFile(const std::string& path, OutputFile& file, std::string& reason) {
  const HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    reason = systemMessage(GetLastError());
    return false;
  }
  file.handle = valueOf(handle);
  return true;
}

bool writeOutputFile(OutputFile& file, const char* bytes, size_t size, std::string& reason) {
  if (writeAll(handleOf(file.handle), bytes, size)) return true;
  reason = systemMessage(GetLastError());
  return false;
}

bool cutOutputFile(OutputFile& file, std::uint64_t length) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(length);
  return SetFilePointerEx(handleOf(file.handle), at, nullptr, FILE_BEGIN) &&
         SetEndOfFile(handleOf(file.handle));
}

bool closeOutputFile(OutputFile& file, std::string& reason) {
  const bool ok = CloseHandle(handleOf(file.handle));
  if (!ok) reason = systemMessage(GetLastError());
  file.handle = -1;
  return ok;
}

// Windows has no file-size limit signal: a write past what the disk takes fails anyway.
void treatFileSizeLimitAsWriteError() {}

// Nothing to open: Windows never gives another file a missing standard handle's place
// (the C library keeps numbers 0 to 2 for them, and the game's files are handles of
// their own), so messages without a console go nowhere and nothing else receives them.
void openClosedStandardFiles() {}

// Straight to the handle, past the C library's text mode; a write that fails part way
// into a file is cut back to the line's start.
bool writeWholeLine(std::string_view line, std::string& reason) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  LARGE_INTEGER start{};
  const bool seekable = GetFileType(out) == FILE_TYPE_DISK &&
                        SetFilePointerEx(out, LARGE_INTEGER{}, &start, FILE_CURRENT);
  if (writeAll(out, line.data(), line.size())) return true;
  reason = systemMessage(GetLastError());
  if (seekable && !(SetFilePointerEx(out, start, nullptr, FILE_BEGIN) && SetEndOfFile(out)))
    reason += ", its last line cut";
  return false;
}

// GetModuleFileNameW says how long a path it needs only by filling the buffer: the buffer
// grows until the whole path fits.
std::string programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? "." : narrow(path.substr(0, separator + 1));
}

std::string besideFolder(const std::string& programFolder) {
  const bool ended = !programFolder.empty() && isSeparator(programFolder.back());
  return ended ? programFolder : programFolder + "\\";
}

std::string installedFolder(const std::string& programFolder) {
  return besideFolder(programFolder) + "..\\share\\vexmarch\\";
}

bool hasPictures(const std::string& folder) { return isFolder(folder + "pix"); }

// The path itself goes to the shell, which opens an HTML file in the default browser:
// no file URL to spell, whatever letters the folder has. The shell may start COM
// servers, so its thread has COM of its own.
void showDocument(const char* path, bool maximised) {
  std::thread([wide = widen(path), path = std::string(path), maximised] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr,
                                           maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    // ShellExecuteW reports success as a value above 32.
    if (reinterpret_cast<INT_PTR>(result) <= 32)
      std::fprintf(stderr, "vexmarch: cannot open %s: %s\n", path.c_str(),
                   systemMessage(GetLastError()).c_str());
    if (SUCCEEDED(com)) CoUninitialize();
  }).detach();
  pauseFor(kDocumentHandOverMs);
}

void pauseFor(uint32_t ms) { Sleep(ms); }
