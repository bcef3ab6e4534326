// Where the scaled field lies in the window, and the remembered display choice.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "kit/field_view.h"
#include "player/display_settings.h"
#include "system/system.h"

namespace fs = std::filesystem;

TEST(FieldView, FitsTheLargestWholeScaleCentred) {
  struct Case {
    int width, height;
    FieldView view;
  };
  const Case cases[] = {
      {640, 480, {.scale = 1, .left = 0, .top = 0}},
      {1280, 960, {.scale = 2, .left = 0, .top = 0}},
      {1279, 960, {.scale = 1, .left = 319, .top = 240}},  // one short of 2x
      {1920, 1080, {.scale = 2, .left = 320, .top = 60}},
      {2560, 1440, {.scale = 3, .left = 320, .top = 0}},
      {3840, 2160, {.scale = 4, .left = 640, .top = 120}},
      {1024, 768, {.scale = 1, .left = 192, .top = 144}},
      {600, 400, {.scale = 1, .left = -20, .top = -40}},  // a screen smaller than the field
  };
  for (const Case& c : cases) {
    const FieldView view = fitField(c.width, c.height);
    EXPECT_EQ(view.scale, c.view.scale) << c.width << "x" << c.height;
    EXPECT_EQ(view.left, c.view.left) << c.width << "x" << c.height;
    EXPECT_EQ(view.top, c.view.top) << c.width << "x" << c.height;
  }
}

// Every screen pixel of a scaled cell is that cell's pixel; the borders, and the desktop
// beyond a scaled window, lie outside the field as the unscaled window's outside does.
TEST(FieldView, MapsWindowPixelsBackToFieldPixels) {
  const FieldView fullHd = fitField(1920, 1080);     // 2x at (320, 60)
  const FieldView window3x{.scale = 3, .left = 0, .top = 0};
  struct Case {
    FieldView view;
    int windowX, windowY;
    int x, y;
  };
  const Case cases[] = {
      {fullHd, 320, 60, 0, 0},
      {fullHd, 321, 61, 0, 0},
      {fullHd, 319, 60, -1, 0},  // the last border pixel on the left
      {fullHd, 320, 59, 0, -1},
      {fullHd, 318, 58, -1, -1},
      {fullHd, 0, 0, -160, -30},
      {fullHd, 1599, 1019, 639, 479},
      {fullHd, 1600, 1019, 640, 479},  // the first border pixel on the right
      {fullHd, 1599, 1020, 639, 480},
      {fullHd, 1919, 1079, 799, 509},
      {window3x, 2, 2, 0, 0},
      {window3x, 3, 5, 1, 1},
      {window3x, -1, -3, -1, -1},  // the pointer just left of and above the window
      {window3x, -4, 0, -2, 0},
      {window3x, 1919, 1439, 639, 479},
      {window3x, 1920, 1440, 640, 480},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fieldX(c.view, c.windowX), c.x) << c.windowX << " at scale " << c.view.scale;
    EXPECT_EQ(fieldY(c.view, c.windowY), c.y) << c.windowY << " at scale " << c.view.scale;
  }
}

// The black borders belong to no one: a press or a pointer there never reaches the game.
// Beyond the window the pointer is the game's as before (outside 0..639 or 0..479).
TEST(FieldView, TellsTheBordersFromTheFieldAndTheDesktop) {
  struct Case {
    int width, height;  // the window
    int x, y;
    bool onBorders;
  };
  const Case cases[] = {
      {1920, 1200, 100, 1000, true},  // left: the exit door's corner if read as the field
      {1920, 1200, 1800, 1000, true},  // right: the book's
      {1920, 1200, 960, 40, true},     // top
      {1920, 1200, 960, 1150, true},   // bottom
      {1920, 1200, 319, 120, true},
      {1920, 1200, 320, 119, true},
      {1920, 1200, 320, 120, false},   // the field's first pixel
      {1920, 1200, 1599, 1079, false}, // and its last
      {1920, 1200, 1600, 1079, true},
      {1920, 1200, 1599, 1080, true},
      {1920, 1200, 1919, 1199, true},
      {1920, 1200, 1920, 600, false},  // beyond the window
      {1920, 1200, -1, 600, false},
      {640, 480, 0, 0, false},         // a window the field fills has no borders
      {640, 480, 639, 479, false},
      {640, 480, -1, 479, false},
  };
  for (const Case& c : cases) {
    const FieldView view = fitField(c.width, c.height);
    EXPECT_EQ(onBorders(view, c.width, c.height, c.x, c.y), c.onBorders)
        << c.x << "," << c.y << " in " << c.width << "x" << c.height;
  }
}

class DisplaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("vexmarch-display-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    path = (folder / "vexmarch" / "display").string();
  }
  void TearDown() override { fs::remove_all(folder); }

  void write(const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  static std::string readBack(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder;
  std::string path;
};

TEST_F(DisplaySettingsTest, ReadsAGoodFileAndFallsBackOnAnythingElse) {
  struct Case {
    const char* what;
    std::optional<std::string> text;  // no file at all when empty
    DisplayChoice choice;
    bool complains;
  };
  const Case cases[] = {
      {"good", "scale=3\nfullscreen=yes\n", {.scale = 3, .fullscreen = true}, false},
      {"as written", formatDisplaySettings({.scale = 2, .fullscreen = false}),
       {.scale = 2, .fullscreen = false}, false},
      {"blanks, comment, CRLF", "# mine\r\n\r\n scale = 4 \r\nfullscreen=no", {.scale = 4},
       false},
      {"one key left out", "fullscreen=yes\n", {.scale = 1, .fullscreen = true}, false},
      {"classic frames", "scale=2\nclassic=yes\n", {.scale = 2, .classic = true}, false},
      {"classic as written", formatDisplaySettings({.scale = 3, .classic = true}),
       {.scale = 3, .classic = true}, false},
      {"bad classic flag", "classic=on\n", {}, true},
      {"music off", "scale=2\nfullscreen=no\nmusic=no\n", {.scale = 2, .music = false}, false},
      {"music off as written", formatDisplaySettings({.scale = 3, .music = false}),
       {.scale = 3, .music = false}, false},
      {"bad music flag", "music=off\n", {}, true},
      {"empty", "", {}, false},
      {"missing", std::nullopt, {}, false},
      {"scale past the end", "scale=9\nfullscreen=yes\n", {}, true},
      {"scale zero", "scale=0\n", {}, true},
      {"scale not a number", "scale=two\n", {}, true},
      {"unknown key", "scale=2\nzoom=3\n", {}, true},
      {"no equals sign", "scale 2\n", {}, true},
      {"bad flag", "scale=2\nfullscreen=1\n", {}, true},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}, true},
      {"escape sequence", "scale=2\x1b]2;owned\x07\n", {}, true},
      {"too large", std::string(5000, '#'), {}, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(fs::path(path).parent_path());
    if (c.text) write(*c.text);
    ::testing::internal::CaptureStderr();
    const DisplayChoice choice = loadDisplayChoice(path);
    const std::string complaint = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(choice.scale, c.choice.scale) << c.what;
    EXPECT_EQ(choice.fullscreen, c.choice.fullscreen) << c.what;
    EXPECT_EQ(choice.classic, c.choice.classic) << c.what;
    EXPECT_EQ(choice.music, c.choice.music) << c.what;
    EXPECT_EQ(!complaint.empty(), c.complains) << c.what << ": " << complaint;
    if (c.complains) {
      EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << c.what;
      EXPECT_TRUE(std::all_of(complaint.begin(), complaint.end() - 1,
                              [](char b) { return b >= 0x20 && b < 0x7f; }))
          << c.what << ": the file's bytes reach the terminal as they are";
    }
    if (c.text) {
      EXPECT_EQ(readBack(path), *c.text) << c.what << ": a bad file is left as it was";
    }
  }
}

TEST_F(DisplaySettingsTest, SavesIntoNewFoldersAndReadsBack) {
  ASSERT_TRUE(saveDisplayChoice(path, {.scale = 5, .fullscreen = true}));
  const DisplayChoice choice = loadDisplayChoice(path);
  EXPECT_EQ(choice.scale, 5);
  EXPECT_TRUE(choice.fullscreen);
  ASSERT_TRUE(saveDisplayChoice(path, {.scale = 1, .fullscreen = false}));
  EXPECT_EQ(loadDisplayChoice(path).scale, 1);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"display", "display.lock"}))
      << "no temporary file is left beside it";
}

// With no folder for it (neither XDG_CONFIG_HOME nor HOME) the choice is not remembered,
// said in one line. A file in the way of its folder is user_file_failures_test's.
TEST_F(DisplaySettingsTest, AFailedSaveSaysSoInOneLine) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(saveDisplayChoice(std::string(), {.scale = 3}));
  const std::string complaint = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(complaint.find("cannot remember"), std::string::npos) << complaint;
  EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << complaint;
}

// How a save meets the file it replaces: a link is written through, into its target's
// folder; a write past the file-size limit (`ulimit -f`) leaves the old file as it was,
// said in one line, with nothing left beside it. (A read-only file is
// user_file_failures_test's.)
TEST_F(DisplaySettingsTest, SavesThroughLinksAndLeavesWhatItCannotWrite) {
  enum class Stands { Plain, Link, SizeLimit };
  struct Case {
    const char* what;
    Stands stands;
    bool saved;
    const char* says;
  };
  const Case cases[] = {
      {"plain", Stands::Plain, true, ""},
      {"a link elsewhere", Stands::Link, true, ""},
      {"past the size limit", Stands::SizeLimit, false, "too large"},
  };
  const std::string old = formatDisplaySettings({.scale = 2});
  const fs::path elsewhere = folder / "elsewhere";
  const fs::path target = elsewhere / "my-display";
  treatFileSizeLimitAsWriteError();
  for (const Case& c : cases) {
    fs::remove_all(fs::path(path).parent_path());
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    std::string written = path;
    if (c.stands == Stands::Link) {
      std::ofstream(target) << old;
      fs::permissions(target, fs::perms(0640));
      fs::create_directories(fs::path(path).parent_path());
      fs::create_symlink(target, path);
      written = target.string();
    } else {
      write(old);
    }
    // In a process of its own, whose standard error is a pipe beyond the limit.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(pipeEnds[1], STDERR_FILENO);
      rlimit none{};
      getrlimit(RLIMIT_FSIZE, &none);
      none.rlim_cur = 0;
      if (c.stands == Stands::SizeLimit) setrlimit(RLIMIT_FSIZE, &none);
      _exit(saveDisplayChoice(path, {.scale = 4, .fullscreen = true}) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string complaint;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
      complaint.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << c.what << ": the save ended the process";
    const bool result = WEXITSTATUS(status) == 0;

    EXPECT_EQ(result, c.saved) << c.what << ": " << complaint;
    EXPECT_EQ(readBack(written), c.saved ? formatDisplaySettings({.scale = 4, .fullscreen = true}) : old)
        << c.what;
    if (c.saved) {
      EXPECT_EQ(complaint, "") << c.what;
    } else {
      EXPECT_NE(complaint.find(c.says), std::string::npos) << c.what << ": " << complaint;
      EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << c.what << ": " << complaint;
    }
    if (c.stands == Stands::Link) {
      EXPECT_TRUE(fs::is_symlink(path)) << "the link stays a link";
      EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms(0640));
    }
    for (const fs::path& place : {fs::path(path).parent_path(), elsewhere})
      for (const auto& entry : fs::directory_iterator(place)) {
        const std::string name = entry.path().filename();
        EXPECT_TRUE(name == "display" || name == "display.lock" || name == "my-display")
            << c.what << ": " << name << " was left";
      }
  }
}
