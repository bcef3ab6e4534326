// Games finishing together on Windows: two processes saving the record at once, each
// under the record's lock, lose none of each other's games.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "player/best_waves.h"
#include "system/wide.h"
#include "gtest/gtest.h"

namespace {

// A folder of our own in the system's temporary folder, removed with what it holds.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH) return;
    path_ = narrow(base) + "vexmarch-race-" + std::to_string(GetCurrentProcessId());
    if (!CreateDirectoryW(widen(path_).c_str(), nullptr)) path_.clear();
  }
  ~TemporaryFolder() {
    if (path_.empty()) return;
    WIN32_FIND_DATAW entry;
    const std::wstring folder = widen(path_) + L"\\";
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((folder + entry.cFileName).c_str());
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(widen(path_).c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Starts vexmarch_record_games on the record, to save once the file `go` is there; its
// process, or nullptr.
HANDLE startSaving(const std::string& record, int waves, int count, const std::string& go) {
  std::wstring command = L"\"" + widen(VEXMARCH_RECORD_GAMES) + L"\" \"" + widen(record) + L"\" " +
                         std::to_wstring(waves) + L" " + std::to_wstring(count) + L" \"" +
                         widen(go) + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

TEST(WindowsRecord, TwoProcessesSavingTogetherLoseNoGame) {
  // Few enough that neither waits out the lock's patience behind the other's saves.
  constexpr int kEach = 10;
  const TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string record = folder.path() + "/best-waves.txt";
  const std::string go = folder.path() + "/go";
  HANDLE savers[2] = {startSaving(record, 1, kEach, go), startSaving(record, 2, kEach, go)};
  ASSERT_NE(savers[0], nullptr);
  ASSERT_NE(savers[1], nullptr);
  std::FILE* gate = std::fopen(go.c_str(), "w");
  ASSERT_NE(gate, nullptr);
  std::fclose(gate);
  // Far beyond what the saves take; a lost lock would show as lost games, not as time.
  constexpr DWORD kPatienceMilliseconds = 300000;
  EXPECT_EQ(WaitForMultipleObjects(2, savers, TRUE, kPatienceMilliseconds), WAIT_OBJECT_0);
  for (const HANDLE saver : savers) {
    DWORD lost = 1;
    EXPECT_TRUE(GetExitCodeProcess(saver, &lost));
    EXPECT_EQ(lost, 0u) << "games not recorded";
    CloseHandle(saver);
  }
  const BestWaves read = readBestWaves(record);
  ASSERT_EQ(read.state, RecordState::Read) << read.reason;
  EXPECT_EQ(read.games.size(), 2u * kEach);
  for (const int waves : {1, 2})
    EXPECT_EQ(std::count_if(read.games.begin(), read.games.end(),
                            [&](const FinishedGame& g) { return g.waves == waves; }),
              kEach)
        << "games of " << waves << " waves";
}

}  // namespace
