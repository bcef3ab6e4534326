#include "player/best_waves.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ground/ground.h"
#include "player_files.h"
#include "system/system.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const FinishedGame kNewGame{.date = "2026-12-17", .waves = 9};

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

// A FIFO in the record's place is never opened to wait on: listed and recorded as a file
// that is not a regular one, and left as it is. (A folder there, and every other state the
// record is found in, is user_file_failures_test's, which runs on Windows as well.)
TEST_F(RecordFolder, AFifoInItsPlaceIsUnreadable) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string out;
  std::string err;
  EXPECT_EQ(listBestWaves(path, out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  std::vector<std::string> messages;
  EXPECT_FALSE(recordGame(path, kNewGame, messages));
  ASSERT_EQ(messages.size(), 1u) << joined(messages);
  EXPECT_NE(messages[0].find("not recorded"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("not a regular file"), std::string::npos) << messages[0];
  EXPECT_TRUE(fs::is_fifo(path));
  EXPECT_FALSE(fs::exists(path + ".garbled"));
}

TEST_F(RecordFolder, ListsTheBestTenHighestFirstEarlierFirstOnATie) {
  std::string text;
  const int waves[] = {1, 26, 8, 26, 3, 4, 5, 6, 7, 8, 2, 36};
  for (int day = 1; day <= 12; ++day)
    text += "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " " +
            std::to_string(waves[day - 1]) + "\n";
  write(path, current(text));
  std::string out;
  std::string err;
  ASSERT_EQ(listBestWaves(path, out, err), 0) << err;
  EXPECT_EQ(out,
            "Best waves\n"
            " 1. 2026-01-12  wave 36\n"
            " 2. 2026-01-02  wave 26\n"
            " 3. 2026-01-04  wave 26\n"
            " 4. 2026-01-03  wave 8\n"
            " 5. 2026-01-10  wave 8\n"
            " 6. 2026-01-09  wave 7\n"
            " 7. 2026-01-08  wave 6\n"
            " 8. 2026-01-07  wave 5\n"
            " 9. 2026-01-06  wave 4\n"
            "10. 2026-01-05  wave 3\n");
}

// The record counts the waves the game-over tally shows; a file of the earlier version
// counted the game's wave counter, which starts at 5 and wraps after 255.
struct WaveTermsCase {
  const char* name;
  bool earlierFile;
  int written;  // the number on the file's line
  int shown;    // the waves reached, as the list shows them
};

const WaveTermsCase kWaveTermsCases[] = {
    {.name = "EarlierQuitAtOnce", .earlierFile = true, .written = 5, .shown = 1},
    {.name = "EarlierFourthWave", .earlierFile = true, .written = 8, .shown = 4},
    {.name = "EarlierLastByte", .earlierFile = true, .written = 255, .shown = 251},
    {.name = "EarlierWrapped", .earlierFile = true, .written = 0, .shown = 252},
    {.name = "EarlierWrappedToStart", .earlierFile = true, .written = 4, .shown = 256},
    {.name = "CurrentFirst", .earlierFile = false, .written = 1, .shown = 1},
    {.name = "CurrentFourth", .earlierFile = false, .written = 4, .shown = 4},
    {.name = "CurrentLast", .earlierFile = false, .written = 256, .shown = 256},
};

class WaveTerms : public RecordFolder, public ::testing::WithParamInterface<WaveTermsCase> {};

TEST_P(WaveTerms, ListsAndKeepsTheWavesReached) {
  const WaveTermsCase& c = GetParam();
  if (c.earlierFile) {
    EXPECT_EQ(wavesReached(c.written), c.shown) << "the game's counter in tally terms";
  }
  const std::string line = "2026-01-02 " + std::to_string(c.written) + "\n";
  write(path, c.earlierFile ? line : current(line));
  std::string out;
  std::string err;
  ASSERT_EQ(listBestWaves(path, out, err), 0) << err;
  EXPECT_EQ(out, "Best waves\n 1. 2026-01-02  wave " + std::to_string(c.shown) + "\n");
  std::vector<std::string> messages;
  ASSERT_TRUE(recordGame(path, {.date = "2026-12-17", .waves = 1}, messages)) << joined(messages);
  EXPECT_EQ(slurp(path), current("2026-01-02 " + std::to_string(c.shown) + "\n2026-12-17 1\n"))
      << "written again in today's terms";
}

INSTANTIATE_TEST_SUITE_P(Files, WaveTerms, ::testing::ValuesIn(kWaveTermsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up in the middle of the write, or the file-size limit (`ulimit -f`):
// the write of the new file fails, and the game goes on.
TEST_F(RecordFolder, AFailedWriteKeepsTheOldFileAndSaysSoInOneLine) {
  std::string old;
  for (int i = 0; i < 20; ++i) old += "2026-01-02 " + std::to_string(i + 1) + "\n";
  write(path, current(old));
  write(path + ".lock", "");
  const std::string before = listing(folder);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  treatFileSizeLimitAsWriteError();
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<std::string> messages;
  const bool recorded = recordGame(path, kNewGame, messages);
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_FALSE(recorded);
  EXPECT_EQ(slurp(path), current(old));
  EXPECT_EQ(listing(folder), before) << "a half-written file was left behind";
  ASSERT_EQ(messages.size(), 1u) << joined(messages);
  EXPECT_NE(messages[0].find("not recorded"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(path + " stays as it was"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("too large"), std::string::npos) << messages[0];
}

// Games that finish together take turns: two processes, let go at the same moment,
// adding 10 games each. Few enough that neither waits out the lock's patience behind
// the other's saves on a busy machine; a lost turn would show as a lost game.
TEST_F(RecordFolder, GamesFinishingTogetherLoseNoRecord) {
  constexpr int kEach = 10;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      close(gate[1]);
      char go;
      if (read(gate[0], &go, 1) != 0) _exit(kEach);  // the gate opens as it closes
      int failed = 0;
      for (int i = 0; i < kEach; ++i) {
        std::vector<std::string> messages;
        if (!recordGame(path, {.date = "2026-12-17", .waves = child + 1}, messages)) ++failed;
      }
      _exit(failed);
    }
  }
  close(gate[0]);
  close(gate[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "games not recorded";
  }
  const BestWaves record = readBestWaves(path);
  ASSERT_EQ(record.state, RecordState::Read);
  EXPECT_EQ(record.games.size(), 2u * kEach);
  EXPECT_EQ(std::count_if(record.games.begin(), record.games.end(),
                          [](const FinishedGame& g) { return g.waves == 1; }),
            kEach);
}

// The record never grows past what the game reads: at the limit it keeps its best games,
// in the order they were played, and says so once.
TEST_F(RecordFolder, AFullRecordKeepsItsBestGames) {
  constexpr size_t kLimit = 4 << 20;
  std::string text = current("");
  int lines = 0;
  // Waves 1..100 over and over, up to where one more line crosses the limit: the best
  // 1,000 are the first 1,000 games of 100 waves.
  while (text.size() + 15 <= kLimit) {
    const int waves = lines % 100 + 1;
    text += "2026-01-01 " + std::to_string(waves) + "\n";
    ++lines;
  }
  write(path, text);
  std::vector<std::string> messages;
  ASSERT_TRUE(recordGame(path, {.date = "2026-12-17", .waves = 100}, messages)) << joined(messages);
  ASSERT_EQ(messages.size(), 1u) << joined(messages);
  EXPECT_NE(messages[0].find("keeps the best 1000 of its " + std::to_string(lines) + " games"),
            std::string::npos)
      << messages[0];
  const BestWaves record = readBestWaves(path);
  ASSERT_EQ(record.state, RecordState::Read);
  ASSERT_EQ(record.games.size(), static_cast<size_t>(kBestKept) + 1);
  for (const FinishedGame& game : record.games) EXPECT_EQ(game.waves, 100);
  EXPECT_EQ(record.games.back().date, "2026-12-17") << "the new game comes last";

  messages.clear();
  ASSERT_TRUE(recordGame(path, kNewGame, messages));
  EXPECT_TRUE(messages.empty()) << "said once: " << joined(messages);
}

// How the record and the display file are replaced: through a symlink, into the folder
// of its target, keeping the target's mode; a read-only target is left alone. (A plain
// read-only file is user_file_failures_test's.)
enum class Stands { Plain, Mode0640, LinkToElsewhere, RelativeLink, DanglingLink, LinkToReadOnly };

struct ReplaceCase {
  const char* name;
  Stands stands;
  bool written;
  unsigned mode;  // of the file written to, after
};

const ReplaceCase kReplaceCases[] = {
    {.name = "Plain", .stands = Stands::Plain, .written = true, .mode = 0600},
    {.name = "KeepsTheMode", .stands = Stands::Mode0640, .written = true, .mode = 0640},
    {.name = "LinkToElsewhere", .stands = Stands::LinkToElsewhere, .written = true, .mode = 0644},
    {.name = "RelativeLink", .stands = Stands::RelativeLink, .written = true, .mode = 0644},
    {.name = "DanglingLink", .stands = Stands::DanglingLink, .written = true, .mode = 0600},
    {.name = "LinkToReadOnly", .stands = Stands::LinkToReadOnly, .written = false, .mode = 0444},
};

class Replacing : public RecordFolder, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(Replacing, FollowsLinksAndKeepsModes) {
  const ReplaceCase& c = GetParam();
  const std::string old = current("2026-01-02 3\n");
  const fs::path elsewhere = folder / "elsewhere";
  fs::create_directory(elsewhere);
  const fs::path target = elsewhere / "mine.txt";
  std::string writtenTo = path;
  const auto chmodTo = [](const fs::path& file, unsigned mode) {
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
  };
  switch (c.stands) {
    case Stands::Plain: write(path, old); chmodTo(path, 0600); break;
    case Stands::Mode0640: write(path, old); chmodTo(path, 0640); break;
    case Stands::LinkToElsewhere:
    case Stands::RelativeLink:
    case Stands::LinkToReadOnly:
      write(target, old);
      chmodTo(target, c.stands == Stands::LinkToReadOnly ? 0444 : 0644);
      fs::create_symlink(c.stands == Stands::RelativeLink ? fs::path("elsewhere/mine.txt") : target,
                         path);
      writtenTo = target.string();
      break;
    case Stands::DanglingLink:
      fs::create_symlink(target, path);
      writtenTo = target.string();
      break;
  }
  std::vector<std::string> messages;
  EXPECT_EQ(recordGame(path, kNewGame, messages), c.written) << joined(messages);
  const std::string before = c.stands == Stands::DanglingLink ? current("") : old;
  EXPECT_EQ(slurp(writtenTo), c.written ? before + "2026-12-17 9\n" : before);
  EXPECT_EQ(fs::status(writtenTo).permissions() & fs::perms::mask, static_cast<fs::perms>(c.mode));
  if (c.stands >= Stands::LinkToElsewhere) {
    EXPECT_TRUE(fs::is_symlink(path)) << "the link stays a link";
  }
  if (!c.written) {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("read-only"), std::string::npos) << messages[0];
  }
  EXPECT_EQ(listing(elsewhere), fs::exists(target) ? "mine.txt " : "") << "nothing left beside it";
}

INSTANTIATE_TEST_SUITE_P(Files, Replacing, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands beside the record or behind its link: a lock file the player cannot write,
// or cannot use at all, and a link to a record that must go aside. The game is recorded
// in every case; the link stays a link, and its target's text goes aside beside it. (A
// folder in the lock's place is user_file_failures_test's.)
enum class Around { LockReadOnly, LockUnreadable, LockDanglingLink, LinkToGarbled,
                    LinkToTooLarge };

struct AroundCase {
  const char* name;
  Around around;
  const char* said;  // in the one line the game says; nullptr: nothing said
};

const AroundCase kAroundCases[] = {
    {.name = "LockReadOnly", .around = Around::LockReadOnly, .said = nullptr},
    {.name = "LockUnreadable", .around = Around::LockUnreadable,
     .said = "best-waves.txt.lock: Permission denied; the game is recorded without taking turns"},
    {.name = "LockDanglingLink", .around = Around::LockDanglingLink,
     .said = "best-waves.txt.lock: No such file or directory; the game is recorded without"},
    {.name = "LinkToGarbled", .around = Around::LinkToGarbled,
     .said = "elsewhere/mine.txt.garbled, a new record begins"},
    {.name = "LinkToTooLarge", .around = Around::LinkToTooLarge,
     .said = "larger than the 4 MB the game reads; kept aside as "},
};

// The user id of `nobody`, whom root becomes to see modes as a player sees them.
constexpr uid_t kNobody = 65534;

class Surroundings : public RecordFolder, public ::testing::WithParamInterface<AroundCase> {
 protected:
  // recordGame in a child process as the player: never as root, to whom modes mean
  // nothing. False when root could not become anyone else.
  bool recordAsPlayer(bool& recorded, std::vector<std::string>& messages) {
    const bool root = geteuid() == 0;
    if (root) {
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
      if (lchown(folder.c_str(), kNobody, kNobody) != 0) return false;
    }
    int said[2];
    if (pipe(said) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
      close(said[0]);
      if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(3);
      std::vector<std::string> lines;
      const bool ok = recordGame(path, kNewGame, lines);
      for (const std::string& line : lines)
        if (::write(said[1], (line + "\n").data(), line.size() + 1) < 0) _exit(4);
      _exit(ok ? 0 : 1);
    }
    close(said[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(said[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(got));
    close(said[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return false;
    recorded = WEXITSTATUS(status) == 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) messages.push_back(line);
    return true;
  }
};

TEST_P(Surroundings, RecordTheGame) {
  const AroundCase& c = GetParam();
  const std::string old = current("2026-01-02 3\n");
  const std::string lock = path + ".lock";
  const fs::path target = folder / "elsewhere/mine.txt";
  fs::create_directory(folder / "elsewhere");
  std::string garbled;
  switch (c.around) {
    case Around::LockReadOnly:
      write(path, old);
      write(lock, "");
      fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Around::LockUnreadable:
      write(path, old);
      write(lock, "");
      fs::permissions(lock, fs::perms::none);
      break;
    case Around::LockDanglingLink:
      write(path, old);
      fs::create_symlink(folder / "missing/best-waves.txt.lock", lock);
      break;
    case Around::LinkToGarbled:
      garbled = "2026-01-02 3\nbest game ever\n";
      write(target, garbled);
      fs::create_symlink("elsewhere/mine.txt", path);
      break;
    case Around::LinkToTooLarge:
      garbled = std::string(5 << 20, '\n');
      write(target, garbled);
      fs::create_symlink(target, path);
      break;
  }
  bool recorded = false;
  std::vector<std::string> messages;
  if (!recordAsPlayer(recorded, messages))
    GTEST_SKIP() << "root could not become user " << kNobody << " to run the game as a player";

  EXPECT_TRUE(recorded) << joined(messages);
  if (c.said) {
    ASSERT_EQ(messages.size(), 1u) << joined(messages);
    EXPECT_NE(messages[0].find(c.said), std::string::npos) << messages[0];
  } else {
    EXPECT_TRUE(messages.empty()) << joined(messages);
  }
  if (garbled.empty()) {
    EXPECT_EQ(slurp(path), old + "2026-12-17 9\n");
    return;
  }
  EXPECT_TRUE(fs::is_symlink(path)) << "the link stays a link";
  EXPECT_EQ(shown(slurp(target)), current("2026-12-17 9\n")) << "written through the link";
  EXPECT_TRUE(slurp(target.string() + ".garbled") == garbled) << "the target's text not kept aside";
  EXPECT_FALSE(fs::exists(path + ".garbled"));
}

INSTANTIATE_TEST_SUITE_P(Files, Surroundings, ::testing::ValuesIn(kAroundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A game killed in the middle of a save leaves its temporary file; the next save removes
// it, and nothing else.
TEST_F(RecordFolder, TheNextSaveRemovesOurOwnLeftTemporaryFiles) {
  write(path, current("2026-01-02 3\n"));
  for (const char* name :
       {"best-waves.txt.new-a1B2c3", "best-waves.txt.new-ZZZZZZ", "best-waves.txt.backup",
        "best-waves.txt.new-a1B2c", "best-waves.txt.new-a1-2c3", "other.txt.new-a1B2c3"})
    write(folder / name, "left\n");
  std::vector<std::string> messages;
  ASSERT_TRUE(recordGame(path, kNewGame, messages)) << joined(messages);
  EXPECT_EQ(listing(folder),
            "best-waves.txt best-waves.txt.backup best-waves.txt.lock best-waves.txt.new-a1-2c3 "
            "best-waves.txt.new-a1B2c other.txt.new-a1B2c3 ");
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
    {.name = "RelativeHomeIsNowhere", .dataHome = nullptr, .home = "home/p", .expected = ""},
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
    EXPECT_NE(err.find(c.home ? "HOME is relative ('home/p')" : "HOME is not set"), std::string::npos)
        << err;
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
