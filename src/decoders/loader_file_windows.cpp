// The Windows forms of the file calls in loader_file.h: wide-character calls on UTF-8
// paths, so that the game runs from a folder with letters beyond ASCII, and every file
// read as bytes.
#include <windows.h>

#include "decoders/loader_file.h"
#include "windows/wide.h"

namespace {

// No asset of the game comes near this; a larger file is not one of ours.
constexpr LONGLONG kMaxFileBytes = 64LL * 1024 * 1024;

struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

bool isFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Read only when on a disk: a pipe or a device in place of an asset would never end.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  bytes.clear();
  const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = isFolder(path) ? "not a regular file" : "cannot open the file";
    return false;
  }
  const HandleCloser closer{file};
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    reason = "not a regular file";
    return false;
  }
  if (size.QuadPart > kMaxFileBytes) {
    reason = "file too large";
    return false;
  }
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
    bytes.clear();
    reason = "cannot read the file";
    return false;
  }
  bytes.resize(got);
  return true;
}

std::string besideFolder(const std::string& executableFolder) {
  const bool ended = !executableFolder.empty() &&
                     (executableFolder.back() == '\\' || executableFolder.back() == '/');
  return ended ? executableFolder : executableFolder + "\\";
}

std::string installedFolder(const std::string& executableFolder) {
  return besideFolder(executableFolder) + "..\\share\\vexmarch\\";
}

bool hasPictures(const std::string& folder) { return isFolder(folder + "pix"); }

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
