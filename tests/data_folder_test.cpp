#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "system/system.h"

namespace fs = std::filesystem;

namespace {

// Where pix/ stands decides where the game reads its data: the build tree keeps it
// beside the program, an installation in ../share/vexmarch from bin/.
struct FolderCase {
  const char* name;
  bool besideHasPix;
  bool installedHasPix;
  bool trailingSlash;  // as SDL gives the program's folder; the headless one has none
  const char* expected;  // relative to the prefix
};

const FolderCase kFolderCases[] = {
    {.name = "BuildTree", .besideHasPix = true, .installedHasPix = false,
     .trailingSlash = true, .expected = "bin/"},
    {.name = "BothBesideFirst", .besideHasPix = true, .installedHasPix = true,
     .trailingSlash = false, .expected = "bin/"},
    {.name = "Installed", .besideHasPix = false, .installedHasPix = true,
     .trailingSlash = true, .expected = "bin/../share/vexmarch/"},
    {.name = "InstalledNoSlash", .besideHasPix = false, .installedHasPix = true,
     .trailingSlash = false, .expected = "bin/../share/vexmarch/"},
    {.name = "NeitherNamesTheProgramsFolder", .besideHasPix = false, .installedHasPix = false,
     .trailingSlash = false, .expected = "bin/"},
};

class DataFolder : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexmarch-prefix-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    prefix = pattern;
  }
  void TearDown() override { fs::remove_all(prefix); }
  fs::path prefix;
};

TEST_P(DataFolder, PrefersThePicturesBesideTheProgram) {
  const FolderCase& c = GetParam();
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/vexmarch");
  if (c.besideHasPix) fs::create_directory(prefix / "bin/pix");
  if (c.installedHasPix) fs::create_directory(prefix / "share/vexmarch/pix");
  // A file named pix is no folder of pictures.
  if (!c.besideHasPix) std::ofstream(prefix / "bin/pix") << "not a folder";
  const std::string bin = (prefix / "bin").string() + (c.trailingSlash ? "/" : "");
  EXPECT_EQ(dataFolder(bin), prefix.string() + "/" + c.expected);
  // Without pix/ in either place, one line names both.
  const std::string report = missingDataReport(bin);
  if (c.besideHasPix || c.installedHasPix) {
    EXPECT_EQ(report, "");
  } else {
    EXPECT_NE(report.find(prefix.string() + "/bin/ "), std::string::npos) << report;
    EXPECT_NE(report.find(prefix.string() + "/bin/../share/vexmarch/"), std::string::npos) << report;
    EXPECT_EQ(report.find('\n'), std::string::npos) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DataFolder, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
