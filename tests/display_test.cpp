// Where the scaled field lies in the window, and the remembered display choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "kit/field_view.h"
#include "player/display_settings.h"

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
      {"empty", "", {}, false},
      {"missing", std::nullopt, {}, false},
      {"scale past the end", "scale=9\nfullscreen=yes\n", {}, true},
      {"scale zero", "scale=0\n", {}, true},
      {"scale not a number", "scale=two\n", {}, true},
      {"unknown key", "scale=2\nzoom=3\n", {}, true},
      {"no equals sign", "scale 2\n", {}, true},
      {"bad flag", "scale=2\nfullscreen=1\n", {}, true},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}, true},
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
    EXPECT_EQ(!complaint.empty(), c.complains) << c.what << ": " << complaint;
    if (c.complains) {
      EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << c.what;
    }
    if (c.text) {
      EXPECT_EQ(readBack(path), *c.text) << c.what << ": a bad file is left as it was";
    }
  }
}

TEST_F(DisplaySettingsTest, AFolderInPlaceOfTheFileIsUnreadable) {
  fs::create_directories(path);
  ::testing::internal::CaptureStderr();
  const DisplayChoice choice = loadDisplayChoice(path);
  const std::string complaint = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(choice.scale, 1);
  EXPECT_FALSE(choice.fullscreen);
  EXPECT_NE(complaint.find("not a regular file"), std::string::npos) << complaint;
}

TEST_F(DisplaySettingsTest, SavesIntoNewFoldersAndReadsBack) {
  ASSERT_TRUE(saveDisplayChoice(path, {.scale = 5, .fullscreen = true}));
  const DisplayChoice choice = loadDisplayChoice(path);
  EXPECT_EQ(choice.scale, 5);
  EXPECT_TRUE(choice.fullscreen);
  ASSERT_TRUE(saveDisplayChoice(path, {.scale = 1, .fullscreen = false}));
  EXPECT_EQ(loadDisplayChoice(path).scale, 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()),
                          fs::directory_iterator()),
            1)
      << "no temporary file is left beside it";
}

TEST_F(DisplaySettingsTest, AFailedSaveSaysSoInOneLine) {
  // Read-only folders do not stop root; a file in the way of the folder does.
  std::ofstream((folder / "file").string()) << "in the way\n";
  const std::string blocked = (folder / "file" / "vexmarch" / "display").string();
  for (const std::string& target : {blocked, std::string()}) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saveDisplayChoice(target, {.scale = 3}));
    const std::string complaint = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("cannot remember"), std::string::npos) << target;
    EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << complaint;
  }
  EXPECT_EQ(readBack((folder / "file").string()), "in the way\n");
}
