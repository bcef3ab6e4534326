#include "player/best_waves.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ground/ground.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const FinishedGame kNewGame{.date = "2026-12-17", .wave = 9};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every name in the folder, sorted, so a left-over temporary file shows.
std::string listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += name + " ";
  return joined;
}

class RecordFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexmarch-waves-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = (folder / "best-waves.txt").string();
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
  std::string path;
};

// What stands where the record should be.
enum class Found { Text, Missing, MissingFolders, Folder, Fifo, TooLarge };

struct FileCase {
  const char* name;
  Found found;
  const char* text = "";  // the file's bytes for Found::Text
  int listStatus;         // of `--scores`
  const char* listShows;  // in its standard output, or standard error when it fails
  bool recorded;
  const char* after = nullptr;  // the record after the new game; nullptr: left as found
  bool keptAside = false;       // the garbled file moved whole to best-waves.txt.garbled
};

const FileCase kFileCases[] = {
    {.name = "Good", .found = Found::Text, .text = "2026-01-02 7\n2026-03-04 12\n",
     .listStatus = 0, .listShows = "Best waves\n 1. 2026-03-04  wave 12\n 2. 2026-01-02  wave 7\n",
     .recorded = true, .after = "2026-01-02 7\n2026-03-04 12\n2026-12-17 9\n"},
    {.name = "GoodWithoutLastNewline", .found = Found::Text, .text = "2026-01-02 255",
     .listStatus = 0, .listShows = " 1. 2026-01-02  wave 255\n", .recorded = true,
     .after = "2026-01-02 255\n2026-12-17 9\n"},
    {.name = "Empty", .found = Found::Text, .text = "", .listStatus = 0,
     .listShows = "No finished games yet.\n", .recorded = true, .after = "2026-12-17 9\n"},
    {.name = "Missing", .found = Found::Missing, .listStatus = 0,
     .listShows = "No finished games yet.\n", .recorded = true, .after = "2026-12-17 9\n"},
    {.name = "MissingWithItsFolders", .found = Found::MissingFolders, .listStatus = 0,
     .listShows = "No finished games yet.\n", .recorded = true, .after = "2026-12-17 9\n"},
    {.name = "GarbledWords", .found = Found::Text, .text = "2026-01-02 7\nbest game ever\n",
     .listStatus = 1, .listShows = "garbled at line 2", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledMonth", .found = Found::Text, .text = "2026-13-02 7\n", .listStatus = 1,
     .listShows = "garbled at line 1", .recorded = true, .after = "2026-12-17 9\n",
     .keptAside = true},
    {.name = "GarbledWavePastByte", .found = Found::Text, .text = "2026-01-02 7\n2026-01-02 256\n",
     .listStatus = 1, .listShows = "garbled at line 2", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledNegativeWave", .found = Found::Text, .text = "2026-01-02 -1\n",
     .listStatus = 1, .listShows = "garbled at line 1", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledBlankLine", .found = Found::Text, .text = "2026-01-02 7\n\n2026-01-03 8\n",
     .listStatus = 1, .listShows = "garbled at line 2", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledCutShort", .found = Found::Text, .text = "2026-01-02 7\n2026-01-0",
     .listStatus = 1, .listShows = "garbled at line 2", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "UnreadableFolder", .found = Found::Folder, .listStatus = 1,
     .listShows = "not a regular file", .recorded = false},
    {.name = "UnreadableFifo", .found = Found::Fifo, .listStatus = 1,
     .listShows = "not a regular file", .recorded = false},
    {.name = "UnreadableTooLarge", .found = Found::TooLarge, .listStatus = 1,
     .listShows = "too large", .recorded = false},
};

class RecordFile : public RecordFolder, public ::testing::WithParamInterface<FileCase> {
 protected:
  void place(const FileCase& c) {
    switch (c.found) {
      case Found::Text: write(path, c.text); break;
      case Found::Missing: break;
      case Found::MissingFolders: path = (folder / "share/vexmarch/best-waves.txt").string(); break;
      case Found::Folder: fs::create_directory(path); break;
      case Found::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
      case Found::TooLarge: {
        write(path, "2026-01-02 7\n");
        fs::resize_file(path, 5 << 20);
        break;
      }
    }
  }
};

TEST_P(RecordFile, ListsAndRecordsAsTheFileAllows) {
  const FileCase& c = GetParam();
  place(c);
  const bool wasFile = fs::is_regular_file(path);
  const std::string before = wasFile ? slurp(path) : "";

  std::string out;
  std::string err;
  EXPECT_EQ(listBestWaves(path, out, err), c.listStatus);
  EXPECT_NE((c.listStatus == 0 ? out : err).find(c.listShows), std::string::npos) << out << err;
  if (c.listStatus == 0) {
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.listStatus == 0 ? 0 : 1) << err;
  if (wasFile) {
    EXPECT_EQ(slurp(path), before) << "listing changed the file";
  }

  std::string message;
  EXPECT_EQ(recordGame(path, kNewGame, message), c.recorded) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_EQ(message.empty(), !c.keptAside && c.recorded) << message;
  if (c.after) {
    EXPECT_EQ(slurp(path), c.after);
  } else if (wasFile) {
    EXPECT_EQ(slurp(path), before);
  }
  if (c.found == Found::Folder) {
    EXPECT_TRUE(fs::is_directory(path));
  }
  if (c.found == Found::Fifo) {
    EXPECT_TRUE(fs::is_fifo(path));
  }
  EXPECT_EQ(fs::exists(path + ".garbled"), c.keptAside);
  if (c.keptAside) {
    EXPECT_EQ(slurp(path + ".garbled"), before);
    EXPECT_NE(message.find(path + ".garbled"), std::string::npos) << message;
  }
  if (!c.recorded) {
    EXPECT_NE(message.find("not recorded"), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(States, RecordFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordFolder, ListsTheBestTenHighestFirstEarlierFirstOnATie) {
  std::string text;
  const int waves[] = {5, 30, 12, 30, 7, 8, 9, 10, 11, 12, 6, 40};
  for (int day = 1; day <= 12; ++day)
    text += "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " " +
            std::to_string(waves[day - 1]) + "\n";
  write(path, text);
  std::string out;
  std::string err;
  ASSERT_EQ(listBestWaves(path, out, err), 0) << err;
  EXPECT_EQ(out,
            "Best waves\n"
            " 1. 2026-01-12  wave 40\n"
            " 2. 2026-01-02  wave 30\n"
            " 3. 2026-01-04  wave 30\n"
            " 4. 2026-01-03  wave 12\n"
            " 5. 2026-01-10  wave 12\n"
            " 6. 2026-01-09  wave 11\n"
            " 7. 2026-01-08  wave 10\n"
            " 8. 2026-01-07  wave 9\n"
            " 9. 2026-01-06  wave 8\n"
            "10. 2026-01-05  wave 7\n");
}

TEST_F(RecordFolder, AGarbledFileNeverTakesTheNameOfAnEarlierOne) {
  write(path, "first garble\n");
  write(path + ".garbled", "kept from before\n");
  std::string message;
  ASSERT_TRUE(recordGame(path, kNewGame, message)) << message;
  EXPECT_EQ(slurp(path + ".garbled"), "kept from before\n");
  EXPECT_EQ(slurp(path + ".garbled-2"), "first garble\n");
  EXPECT_EQ(slurp(path), "2026-12-17 9\n");
}

// A disk that fills up in the middle of the write: the file-size limit makes the write
// of the new file fail as a full disk would.
TEST_F(RecordFolder, AFailedWriteKeepsTheOldFileAndSaysSoInOneLine) {
  std::string old;
  for (int i = 0; i < 20; ++i) old += "2026-01-02 " + std::to_string(i) + "\n";
  write(path, old);
  const std::string before = listing(folder);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  const bool recorded = recordGame(path, kNewGame, message);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(recorded);
  EXPECT_EQ(slurp(path), old);
  EXPECT_EQ(listing(folder), before) << "a half-written file was left behind";
  EXPECT_NE(message.find("not recorded"), std::string::npos) << message;
  EXPECT_NE(message.find(path + " stays as it was"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

struct PathCase {
  const char* name;
  const char* dataHome;  // nullptr: unset
  const char* home;
  const char* expected;
};

const PathCase kPathCases[] = {
    {.name = "DataHome", .dataHome = "/data", .home = "/home/p",
     .expected = "/data/vexmarch/best-waves.txt"},
    {.name = "RelativeDataHomeIsIgnored", .dataHome = "data", .home = "/home/p",
     .expected = "/home/p/.local/share/vexmarch/best-waves.txt"},
    {.name = "NoDataHome", .dataHome = nullptr, .home = "/home/p",
     .expected = "/home/p/.local/share/vexmarch/best-waves.txt"},
    {.name = "NeitherIsNowhere", .dataHome = nullptr, .home = nullptr, .expected = ""},
};

class RecordPath : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_P(RecordPath, FollowsTheDataHomeRule) {
  const PathCase& c = GetParam();
  const auto set = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  set("XDG_DATA_HOME", c.dataHome);
  set("HOME", c.home);
  EXPECT_EQ(bestWavesPath(), c.expected);
  std::string out;
  std::string err;
  if (std::string(c.expected).empty()) {
    EXPECT_EQ(listBestWaves(bestWavesPath(), out, err), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Environments, RecordPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// How a game ends decides whether it counts as finished.
enum class Ending { QKey, LastLife, WindowClosed };

struct EndingCase {
  const char* name;
  Ending ending;
  std::vector<int> recorded;
};

class GameEnding : public GameTest, public ::testing::WithParamInterface<EndingCase> {
 protected:
  void TearDown() override {
    headless::setFrameHook(nullptr);
    headless::resetInput();
  }
  static inline long start = 0;
  static inline Ending ending = Ending::QKey;
  // Wave 37 once the first wave is laid out, the ending at the third frame, and a
  // quit request to leave the game-over screen.
  static void hook() {
    const long frame = headless::framesPresented() - start;
    if (frame == 2) game.wave = 37;
    if (frame == 3 && ending == Ending::QKey) headless::setKey(static_cast<int>(KeyCode::Q), true);
    if (frame == 3 && ending == Ending::LastLife) game.lives = 0;
    if (frame == 3 && ending == Ending::WindowClosed) headless::setQuit(true);
    if (frame == 8) headless::setQuit(true);
  }
};

TEST_P(GameEnding, RecordsTheWaveOfAFinishedGameOnly) {
  const EndingCase& c = GetParam();
  headless::takeFinishedGames();
  start = headless::framesPresented();
  ending = c.ending;
  headless::setFrameHook(hook);
  runGame(game.gameWindow);
  EXPECT_EQ(headless::takeFinishedGames(), c.recorded);
}

const EndingCase kEndingCases[] = {
    {.name = "QKey", .ending = Ending::QKey, .recorded = {37}},
    {.name = "LastLife", .ending = Ending::LastLife, .recorded = {37}},
    {.name = "WindowClosed", .ending = Ending::WindowClosed, .recorded = {}},
};

INSTANTIATE_TEST_SUITE_P(Endings, GameEnding, ::testing::ValuesIn(kEndingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
