// The player's two files, the record of best waves and the remembered display choice, when
// something stands in a save's way: a lock another game holds, a read-only file, a folder
// or a file where the other belongs, a reader holding the file open, a garbled or too
// large record. Plain std::filesystem and the game's own functions, so that the same
// tables run natively and, cross-built, under wine. POSIX-only cases (modes for another
// user, links, FIFOs, the file-size limit) stay in best_waves_test and display_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "player/best_waves.h"
#include "player/display_settings.h"
#include "player_files.h"
#include "system/system.h"

namespace fs = std::filesystem;

namespace {

// Where the systems differ (a reader holding the file open, a folder in the lock's place)
// a case gives Windows' outcome apart.
constexpr bool kWindows = fs::path::preferred_separator == '\\';

const FinishedGame kNewGame{.date = "2026-12-17", .waves = 9};
const DisplayChoice kNewChoice{.scale = 4, .fullscreen = true};

// The text with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A folder of its own in the system's temporary folder. The game's paths are written with
// "/" on every system, as the game builds them.
class PlayerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    for (int attempt = 0; folder.empty() && attempt < 100; ++attempt) {
      const fs::path tried =
          fs::temp_directory_path() / ("vexmarch-files-" + std::to_string(random()));
      if (fs::create_directory(tried)) folder = tried;
    }
    ASSERT_FALSE(folder.empty()) << "no folder of our own in " << fs::temp_directory_path();
    path = (folder / "best-waves.txt").generic_string();
  }
  // Windows removes no read-only file, nor the folder that holds one.
  void TearDown() override {
    if (folder.empty()) return;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(folder, ignored);
  }
  // Every name under the folder, so that a temporary file left behind shows.
  std::vector<std::string> namesInside() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path folder;
  std::string path;
};

// What stands where the record should be, as `--scores` lists it and the next finished
// game finds it.
enum class Found { Text, Missing, MissingFolders, Folder, TooLarge };

struct FoundCase {
  const char* name;
  Found found;
  const char* text = "";  // the file's bytes for Found::Text
  int listStatus;         // of `--scores`
  const char* listShows;  // in its standard output, or standard error when it fails or warns
  bool listWarns = false; // one line on standard error although the status is 0
  bool recorded;
  const char* after = nullptr;  // the record after the new game; nullptr: left as found
  bool keptAside = false;       // the garbled file moved whole to best-waves.txt.garbled
};

// Named, not dumped as bytes, in the test's name and its failures.
void PrintTo(const FoundCase& c, std::ostream* out) { *out << c.name; }

const FoundCase kFoundCases[] = {
    {.name = "Good", .found = Found::Text, .text = "# Vexmarch's finished games: the date and the waves reached\n2026-01-02 7\n2026-03-04 12\n",
     .listStatus = 0, .listShows = "Best waves\n 1. 2026-03-04  wave 12\n 2. 2026-01-02  wave 7\n",
     .recorded = true, .after = "2026-01-02 7\n2026-03-04 12\n2026-12-17 9\n"},
    {.name = "GoodWithoutLastNewline", .found = Found::Text, .text = "# Vexmarch's finished games: the date and the waves reached\n2026-01-02 256",
     .listStatus = 0, .listShows = " 1. 2026-01-02  wave 256\n", .recorded = true,
     .after = "2026-01-02 256\n2026-12-17 9\n"},
    {.name = "CrlfEndings", .found = Found::Text, .text = "2026-01-02 7\r\n2026-03-04 12\r\n",
     .listStatus = 0, .listShows = " 1. 2026-03-04  wave 8\n 2. 2026-01-02  wave 3\n",
     .recorded = true, .after = "2026-01-02 3\n2026-03-04 8\n2026-12-17 9\n"},
    {.name = "TrailingBlankLine", .found = Found::Text, .text = "2026-01-02 7\n\n", .listStatus = 0,
     .listShows = " 1. 2026-01-02  wave 3\n", .recorded = true,
     .after = "2026-01-02 3\n2026-12-17 9\n"},
    {.name = "BlankLinesBetween", .found = Found::Text, .text = "2026-01-02 7\n\r\n\n2026-01-03 8\n",
     .listStatus = 0, .listShows = " 1. 2026-01-03  wave 4\n 2. 2026-01-02  wave 3\n",
     .recorded = true, .after = "2026-01-02 3\n2026-01-03 4\n2026-12-17 9\n"},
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
    {.name = "GarbledEarlierWavePastByte", .found = Found::Text, .text = "2026-01-02 7\n2026-01-02 256\n",
     .listStatus = 1, .listShows = "garbled at line 2", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledWavesPastTheLast", .found = Found::Text,
     .text = "# Vexmarch's finished games: the date and the waves reached\n2026-01-02 257\n",
     .listStatus = 1, .listShows = "garbled at line 2", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledHeaderNotFirst", .found = Found::Text,
     .text = "2026-01-02 7\n# Vexmarch's finished games: the date and the waves reached\n",
     .listStatus = 1, .listShows = "garbled at line 2", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledNegativeWave", .found = Found::Text, .text = "2026-01-02 -1\n",
     .listStatus = 1, .listShows = "garbled at line 1", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledLoneCarriageReturn", .found = Found::Text, .text = "2026-01-02 7\r\r\n",
     .listStatus = 1, .listShows = "garbled at line 1", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "GarbledCutShort", .found = Found::Text, .text = "2026-01-02 7\n2026-01-0",
     .listStatus = 1, .listShows = "garbled at line 2", .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
    {.name = "UnreadableFolder", .found = Found::Folder, .listStatus = 1,
     .listShows = "not a regular file", .recorded = false},
    {.name = "TooLarge", .found = Found::TooLarge, .listStatus = 0,
     .listShows = "larger than the 4 MB the game reads", .listWarns = true, .recorded = true,
     .after = "2026-12-17 9\n", .keptAside = true},
};

class RecordAsFound : public PlayerFolder, public ::testing::WithParamInterface<FoundCase> {
 protected:
  void place(const FoundCase& c) {
    switch (c.found) {
      case Found::Text: write(path, c.text); break;
      case Found::Missing: break;
      case Found::MissingFolders:
        path = (folder / "share/vexmarch/best-waves.txt").generic_string();
        break;
      case Found::Folder: fs::create_directory(path); break;
      case Found::TooLarge: {
        write(path, "2026-01-02 7\n");
        fs::resize_file(path, 5 << 20);
        break;
      }
    }
  }
};

TEST_P(RecordAsFound, ListsAndRecordsAsTheFileAllows) {
  const FoundCase& c = GetParam();
  place(c);
  const bool wasFile = fs::is_regular_file(path);
  const std::string before = wasFile ? slurp(path) : "";

  std::string out;
  std::string err;
  EXPECT_EQ(listBestWaves(path, out, err), c.listStatus);
  const bool quiet = c.listStatus == 0 && !c.listWarns;
  EXPECT_NE((quiet ? out : err).find(c.listShows), std::string::npos) << out << err;
  if (quiet) {
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), quiet ? 0 : 1) << err;
  if (wasFile) {
    EXPECT_EQ(slurp(path), before) << "listing changed the file";
  }

  std::vector<std::string> messages;
  EXPECT_EQ(recordGame(path, kNewGame, messages), c.recorded) << joined(messages);
  EXPECT_EQ(messages.size(), !c.keptAside && c.recorded ? 0u : 1u) << joined(messages);
  const std::string message = joined(messages);
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  const std::string now = fs::is_regular_file(path) ? slurp(path) : "";
  if (c.after) {
    EXPECT_EQ(shown(now), shown(current(c.after)));
  } else if (wasFile) {
    EXPECT_TRUE(now == before) << shown(now);
  }
  if (c.found == Found::Folder) {
    EXPECT_TRUE(fs::is_directory(path));
  }
  EXPECT_EQ(fs::exists(path + ".garbled"), c.keptAside);
  if (c.keptAside) {
    EXPECT_TRUE(slurp(path + ".garbled") == before) << "not kept aside whole";
    EXPECT_NE(message.find(path + ".garbled"), std::string::npos) << message;
  }
  if (!c.recorded) {
    EXPECT_NE(message.find("not recorded"), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(States, RecordAsFound, ::testing::ValuesIn(kFoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A garbled record goes aside under the first of its hundred names that is free, never
// over an earlier one; when all are taken the game is not recorded and nothing moves.
struct AsideCase {
  const char* name;
  int taken;           // best-waves.txt.garbled, .garbled-2, ... there before
  const char* keptAs;  // nullptr: kept nowhere
};

void PrintTo(const AsideCase& c, std::ostream* out) { *out << c.name; }

const AsideCase kAsideCases[] = {
    {.name = "FirstName", .taken = 0, .keptAs = ".garbled"},
    {.name = "PastAnEarlierOne", .taken = 1, .keptAs = ".garbled-2"},
    {.name = "PastTwoEarlierOnes", .taken = 2, .keptAs = ".garbled-3"},
    {.name = "LastName", .taken = 99, .keptAs = ".garbled-100"},
    {.name = "EveryNameTaken", .taken = 100, .keptAs = nullptr},
};

class GarbledAside : public PlayerFolder, public ::testing::WithParamInterface<AsideCase> {
 protected:
  static std::string asideName(int n) { return n == 1 ? ".garbled" : ".garbled-" + std::to_string(n); }
};

TEST_P(GarbledAside, NeverTakesTheNameOfAnEarlierOne) {
  const AsideCase& c = GetParam();
  const std::string garbled = "first garble\n";
  write(path, garbled);
  for (int n = 1; n <= c.taken; ++n) write(path + asideName(n), "kept from before " + std::to_string(n));
  std::vector<std::string> messages;
  EXPECT_EQ(recordGame(path, kNewGame, messages), c.keptAs != nullptr) << joined(messages);
  ASSERT_EQ(messages.size(), 1u) << joined(messages);
  for (int n = 1; n <= c.taken; ++n)
    EXPECT_EQ(slurp(path + asideName(n)), "kept from before " + std::to_string(n)) << asideName(n);
  if (c.keptAs) {
    EXPECT_EQ(slurp(path + c.keptAs), garbled);
    EXPECT_EQ(slurp(path), current("2026-12-17 9\n"));
    EXPECT_EQ(messages[0], "vexmarch: " + path + " was garbled at line 1; kept aside as " + path +
                               c.keptAs + ", a new record begins");
    EXPECT_FALSE(fs::exists(path + asideName(c.taken + 2))) << "kept aside twice";
  } else {
    EXPECT_EQ(slurp(path), garbled);
    EXPECT_EQ(messages[0], "vexmarch: the game (wave 9) is not recorded: " + path +
                               " is garbled at line 1 and no free name to keep it aside");
  }
}

INSTANTIATE_TEST_SUITE_P(Names, GarbledAside, ::testing::ValuesIn(kAsideCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands in a save's way, for the record (a finished game) and the display file (the
// player's choice on the way out). Where the save cannot be made the game keeps the old
// file, says why in the lines below, leaves no temporary file beside it, and plays on.
// Windows refuses to replace a file that another program holds open; POSIX replaces the
// name and leaves the reader its old text.
enum class Kind { Record, Display };
enum class Trouble { LockHeld, LockIsAFolder, ReadOnly, FolderInItsPlace, FileInItsFoldersPlace,
                     HeldOpenByAReader, Garbled };

// The lines the game says, PATH standing for the file's path, FOLDER for the folder it is
// in and REASON for the system's own words, which differ between systems.
struct Outcome {
  bool saved;
  const char* firstLine = nullptr;  // nullptr: nothing said
  const char* secondLine = nullptr;
};

struct SaveCase {
  const char* name;
  Kind kind;
  Trouble trouble;
  Outcome outcome;
  bool windowsDiffers = false;  // then Windows has this outcome instead
  Outcome onWindows = {.saved = false};
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

const SaveCase kSaveCases[] = {
    // Said at once, and waited for once more before the game gives up.
    {.name = "RecordLockHeld", .kind = Kind::Record, .trouble = Trouble::LockHeld,
     .outcome = {.saved = false,
                 .firstLine = "vexmarch: PATH is busy: another game holds PATH.lock; waiting once more",
                 .secondLine = "vexmarch: the game (wave 9) is not recorded: another game holds PATH.lock"}},
    // The choice is only a convenience: no second wait.
    {.name = "DisplayLockHeld", .kind = Kind::Display, .trouble = Trouble::LockHeld,
     .outcome = {.saved = false,
                 .firstLine = "vexmarch: cannot remember the display choice in PATH: another game holds PATH.lock"}},
    // POSIX locks the folder itself. Windows cannot open it: the record is kept without
    // taking turns, the display choice (only a convenience) not at all.
    {.name = "RecordLockIsAFolder", .kind = Kind::Record, .trouble = Trouble::LockIsAFolder,
     .outcome = {.saved = true}, .windowsDiffers = true,
     .onWindows = {.saved = true,
                   .firstLine = "vexmarch: cannot open the lock PATH.lock: REASON; the game is recorded without taking turns"}},
    {.name = "DisplayLockIsAFolder", .kind = Kind::Display, .trouble = Trouble::LockIsAFolder,
     .outcome = {.saved = true}, .windowsDiffers = true,
     .onWindows = {.saved = false,
                   .firstLine = "vexmarch: cannot remember the display choice in PATH: cannot open the lock PATH.lock: REASON"}},
    {.name = "RecordReadOnly", .kind = Kind::Record, .trouble = Trouble::ReadOnly,
     .outcome = {.saved = false,
                 .firstLine = "vexmarch: the game (wave 9) is not recorded: PATH is read-only"}},
    {.name = "DisplayReadOnly", .kind = Kind::Display, .trouble = Trouble::ReadOnly,
     .outcome = {.saved = false,
                 .firstLine = "vexmarch: cannot remember the display choice in PATH: it is read-only"}},
    // The record's folder case is RecordAsFound's UnreadableFolder: it is read first. The
    // display file is not, and its replacing fails.
    {.name = "DisplayFolderInItsPlace", .kind = Kind::Display, .trouble = Trouble::FolderInItsPlace,
     .outcome = {.saved = false,
                 .firstLine = "vexmarch: cannot remember the display choice in PATH: cannot replace PATH: REASON"}},
    {.name = "RecordFileInItsFoldersPlace", .kind = Kind::Record,
     .trouble = Trouble::FileInItsFoldersPlace,
     .outcome = {.saved = false,
                 .firstLine = "vexmarch: the game (wave 9) is not recorded: cannot create FOLDER/file/vexmarch: REASON"}},
    {.name = "DisplayFileInItsFoldersPlace", .kind = Kind::Display,
     .trouble = Trouble::FileInItsFoldersPlace,
     .outcome = {.saved = false,
                 .firstLine = "vexmarch: cannot remember the display choice in PATH: cannot create FOLDER/file/vexmarch: REASON"}},
    {.name = "RecordHeldOpenByAReader", .kind = Kind::Record, .trouble = Trouble::HeldOpenByAReader,
     .outcome = {.saved = true}, .windowsDiffers = true,
     .onWindows = {.saved = false,
                   .firstLine = "vexmarch: the game (wave 9) is not recorded, PATH stays as it was: cannot replace PATH: REASON"}},
    {.name = "DisplayHeldOpenByAReader", .kind = Kind::Display, .trouble = Trouble::HeldOpenByAReader,
     .outcome = {.saved = true}, .windowsDiffers = true,
     .onWindows = {.saved = false,
                   .firstLine = "vexmarch: cannot remember the display choice in PATH: cannot replace PATH: REASON"}},
    // Unlike the record (GarbledAside), a garbled display file is not worth keeping: the
    // player's next choice replaces it.
    {.name = "DisplayGarbled", .kind = Kind::Display, .trouble = Trouble::Garbled,
     .outcome = {.saved = true}},
};

class SaveInTheWay : public PlayerFolder, public ::testing::WithParamInterface<SaveCase> {
 protected:
  // The save the game makes, with what it says as lines.
  bool save(Kind kind, std::vector<std::string>& lines) {
    lines.clear();
    if (kind == Kind::Record) return recordGame(path, kNewGame, lines);
    ::testing::internal::CaptureStderr();
    const bool saved = saveDisplayChoice(path, kNewChoice);
    std::istringstream said(::testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(said, line);) lines.push_back(line);
    return saved;
  }
  // A line the game says against the case's: the game's words exactly, the system's
  // reason only there.
  void expectLine(const std::vector<std::string>& lines, size_t at, const char* expected) {
    ASSERT_LT(at, lines.size()) << joined(lines);
    const std::string& line = lines[at];
    const std::string game =
        replaced(replaced(expected, "PATH", path), "FOLDER", folder.generic_string());
    const size_t reasonAt = game.find("REASON");
    if (reasonAt == std::string::npos) {
      EXPECT_EQ(line, game);
      return;
    }
    const std::string before = game.substr(0, reasonAt);
    const std::string after = game.substr(reasonAt + std::string_view("REASON").size());
    EXPECT_TRUE(line.starts_with(before) && line.ends_with(after) &&
                line.size() > before.size() + after.size())
        << line << "\nis not\n" << game;
  }
};

TEST_P(SaveInTheWay, SavesOrKeepsTheOldFileAndSaysWhy) {
  const SaveCase& c = GetParam();
  const Outcome& expected = kWindows && c.windowsDiffers ? c.onWindows : c.outcome;
  if (c.kind == Kind::Display) path = (folder / "display").generic_string();
  const std::string old = c.kind == Kind::Record ? current("2026-01-02 3\n")
                                                 : formatDisplaySettings({.scale = 2});
  const std::string renewed =
      c.kind == Kind::Record ? old + "2026-12-17 9\n" : formatDisplaySettings(kNewChoice);
  const std::string inTheWay = "in the way\n";
  FileLock held;
  std::ifstream reader;
  switch (c.trouble) {
    case Trouble::LockHeld: {
      write(path, old);
      std::string reason;
      ASSERT_EQ(lockFile(path, 0, held, reason), LockResult::Locked) << reason;
      break;
    }
    case Trouble::LockIsAFolder:
      write(path, old);
      fs::create_directory(path + ".lock");
      break;
    case Trouble::ReadOnly:
      write(path, old);
      fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      break;
    case Trouble::FolderInItsPlace:
      fs::create_directory(path);
      write(fs::path(path) / "kept", inTheWay);
      break;
    case Trouble::FileInItsFoldersPlace:
      write(folder / "file", inTheWay);
      path = (folder / "file/vexmarch" / fs::path(path).filename()).generic_string();
      break;
    case Trouble::HeldOpenByAReader:
      write(path, old);
      reader.open(path, std::ios::binary);
      ASSERT_TRUE(reader.is_open());
      break;
    case Trouble::Garbled: write(path, "scale=two\n\x1b[2J\n"); break;
  }
  std::error_code missing;
  const fs::perms mode = fs::status(path, missing).permissions();

  std::vector<std::string> lines;
  EXPECT_EQ(save(c.kind, lines), expected.saved) << joined(lines);
  EXPECT_EQ(lines.size(), expected.secondLine ? 2u : expected.firstLine ? 1u : 0u) << joined(lines);
  if (expected.firstLine) expectLine(lines, 0, expected.firstLine);
  if (expected.secondLine) expectLine(lines, 1, expected.secondLine);

  switch (c.trouble) {
    case Trouble::FolderInItsPlace:
      EXPECT_TRUE(fs::is_directory(path));
      EXPECT_EQ(slurp(fs::path(path) / "kept"), inTheWay);
      break;
    case Trouble::FileInItsFoldersPlace:
      EXPECT_EQ(slurp(folder / "file"), inTheWay);
      break;
    case Trouble::LockIsAFolder:
      EXPECT_TRUE(fs::is_directory(path + ".lock"));
      EXPECT_EQ(slurp(path), expected.saved ? renewed : old);
      break;
    default:
      EXPECT_EQ(slurp(path), expected.saved ? renewed : old);
      EXPECT_EQ(fs::status(path).permissions(), mode) << "the file's mode changed";
      break;
  }
  if (reader.is_open()) {
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), old)
        << "the reader reads the file it opened";
  }
  for (const std::string& name : namesInside())
    EXPECT_EQ(name.find(".new-"), std::string::npos) << name << " was left beside the file";

  // Once the trouble is gone the next save goes through: nothing of it stays behind.
  unlockFile(held);
  reader.close();
  if (c.trouble == Trouble::ReadOnly)
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  if (c.trouble == Trouble::LockHeld || c.trouble == Trouble::ReadOnly ||
      c.trouble == Trouble::HeldOpenByAReader) {
    EXPECT_TRUE(save(c.kind, lines)) << joined(lines);
    EXPECT_TRUE(lines.empty()) << joined(lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Troubles, SaveInTheWay, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerFolder, AFolderInTheDisplayFilesPlaceIsUnreadable) {
  path = (folder / "display").generic_string();
  fs::create_directories(path);
  ::testing::internal::CaptureStderr();
  const DisplayChoice choice = loadDisplayChoice(path);
  const std::string complaint = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(choice.scale, 1);
  EXPECT_FALSE(choice.fullscreen);
  EXPECT_EQ(complaint,
            "vexmarch: " + path + ": not a regular file; the display starts as the default\n");
}

}  // namespace
