// The program's options around the design's one word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "system/system.h"

namespace {

// Builds the argument list as main would get it, with the program's name in slot 0, so each test
// row holds only what a player types after it. The pointers come from string literals in the
// tables, so they stay valid after the vector here is gone.
CommandLine parse(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"vexmarch"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

// Each row is one whole command line and the result expected from it. Options and their values are
// taken out wherever they stand, and the words left over are joined by one space with their case
// and any trailing space kept: "opengl" "now" becomes "opengl now", while "opengl " stays
// different from "opengl".
TEST(CommandLine, TakesOptionsOutAndKeepsTheWordsAsTheyAre) {
  struct Case {
    std::vector<const char*> arguments;
    CommandAction action;
    std::string words;  // "opengl" exactly picks the OpenGL renderer
    // 0 means no --scale was given; it can't be mistaken for a choice, because --scale 0 is itself
    // refused.
    int scale;
    bool fullscreen;
  };
  // The rows pin the order of precedence: an unknown option beats --help, --help beats --version,
  // and --version beats --scores. A scale must be a whole number from 1 to 8, and the last one
  // given wins, so 1 followed by 4 gives 4. In the Unknown rows the last three columns are only
  // filler.
  const Case cases[] = {
      {{}, CommandAction::Play, "", 0, false},
      {{"opengl"}, CommandAction::Play, "opengl", 0, false},
      {{"OpenGL"}, CommandAction::Play, "OpenGL", 0, false},
      {{"opengl "}, CommandAction::Play, "opengl ", 0, false},
      {{"opengl", "now"}, CommandAction::Play, "opengl now", 0, false},
      {{"--scale", "2", "opengl"}, CommandAction::Play, "opengl", 2, false},
      {{"opengl", "--scale=3", "--fullscreen"}, CommandAction::Play, "opengl", 3, true},
      {{"--scale", "8"}, CommandAction::Play, "", 8, false},
      {{"--fullscreen"}, CommandAction::Play, "", 0, true},
      {{"--scale", "1", "--scale", "4"}, CommandAction::Play, "", 4, false},
      {{"--help"}, CommandAction::Help, "", 0, false},
      {{"-h"}, CommandAction::Help, "", 0, false},
      {{"--version"}, CommandAction::Version, "", 0, false},
      {{"--version", "--help"}, CommandAction::Help, "", 0, false},
      {{"--scores"}, CommandAction::Scores, "", 0, false},
      {{"--scores", "--version"}, CommandAction::Version, "", 0, false},
      {{"--scale", "0"}, CommandAction::Unknown, "", 0, false},
      {{"--scale", "9"}, CommandAction::Unknown, "", 0, false},
      {{"--scale", "-2"}, CommandAction::Unknown, "", 0, false},
      {{"--scale", "2x"}, CommandAction::Unknown, "", 0, false},
      {{"--scale", ""}, CommandAction::Unknown, "", 0, false},
      {{"--scale=999999999999"}, CommandAction::Unknown, "", 0, false},
      {{"--scale"}, CommandAction::Unknown, "", 0, false},
      {{"--scales", "2"}, CommandAction::Unknown, "", 0, false},
      {{"--full"}, CommandAction::Unknown, "", 0, false},
      {{"-"}, CommandAction::Unknown, "", 0, false},
      {{"--help", "--bogus"}, CommandAction::Unknown, "", 0, false},
  };
  for (const Case& c : cases) {
    // The quotes make an empty argument or a trailing space visible in a failure message.
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" '") + argument + "'";
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    // A refused line only has to explain itself; its other fields are not compared, so the parser
    // may leave them half filled.
    if (line.action == CommandAction::Unknown) {
      EXPECT_FALSE(line.problem.empty()) << shown;
      continue;
    }
    EXPECT_EQ(line.words, c.words) << shown;
    EXPECT_EQ(line.scale, c.scale) << shown;
    EXPECT_EQ(line.fullscreen, c.fullscreen) << shown;
  }
}

// The later of --classic and --no-classic wins; either leaves the rest as it was.
TEST(CommandLine, ClassicFramesAreAskedForOrLeftBehind) {
  // Two flags rather than one, since a line that names neither option must be told apart from one
  // that turns classic off; no row expects both to be set.
  struct Case {
    std::vector<const char*> arguments;
    CommandAction action;
    bool classic;
    bool noClassic;
  };
  // The flag is kept even when the action is not Play, as with --classic --help. Neither option
  // takes a value, so --classic=yes is refused.
  const Case cases[] = {
      {{}, CommandAction::Play, false, false},
      {{"--classic"}, CommandAction::Play, true, false},
      {{"--no-classic"}, CommandAction::Play, false, true},
      {{"--classic", "--no-classic"}, CommandAction::Play, false, true},
      {{"--no-classic", "opengl", "--classic"}, CommandAction::Play, true, false},
      {{"--classic", "--help"}, CommandAction::Help, true, false},
      {{"--classic=yes"}, CommandAction::Unknown, false, false},
      {{"--classics"}, CommandAction::Unknown, false, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" '") + argument + "'";
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    if (line.action == CommandAction::Unknown) continue;
    EXPECT_EQ(line.classic, c.classic) << shown;
    EXPECT_EQ(line.noClassic, c.noClassic) << shown;
  }
}

// The remembered display choice merged with the command line: the options win where
// they speak, the rest (the music above all) stays as the player left it.
TEST(CommandLine, OptionsChangeOnlyWhatTheyAskOfTheRememberedDisplay) {
  struct Case {
    DisplayChoice remembered;  // scale, full screen, classic, music
    std::vector<const char*> arguments;
    DisplayChoice chosen;
  };
  // Asking for a scale alone also leaves full screen: 2 in full screen with --scale 3 becomes 3 in
  // a window. Adding --fullscreen, before or after the scale, keeps full screen on, and
  // --fullscreen alone keeps the remembered scale.
  const Case cases[] = {
      {{3, true, false, true}, {}, {3, true, false, true}},
      {{2, false, true, false}, {"opengl"}, {2, false, true, false}},
      {{2, true, false, true}, {"--scale", "3"}, {3, false, false, true}},
      {{4, false, false, true}, {"--fullscreen"}, {4, true, false, true}},
      {{2, true, false, true}, {"--fullscreen"}, {2, true, false, true}},
      {{1, false, false, true}, {"--scale=3", "--fullscreen"}, {3, true, false, true}},
      {{1, true, false, true}, {"--fullscreen", "--scale", "2"}, {2, true, false, true}},
      {{2, true, false, false}, {"--classic"}, {2, true, true, false}},
      {{2, false, true, true}, {"--no-classic"}, {2, false, false, true}},
      {{2, false, true, true}, {"--scale", "5", "--classic"}, {5, false, true, true}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" '") + argument + "'";
    // The action is not checked here, so a new row needs arguments the parser accepts.
    const DisplayChoice chosen = chosenDisplay(parse(c.arguments), c.remembered);
    EXPECT_EQ(chosen.scale, c.chosen.scale) << shown;
    EXPECT_EQ(chosen.fullscreen, c.chosen.fullscreen) << shown;
    EXPECT_EQ(chosen.classic, c.chosen.classic) << shown;
    EXPECT_EQ(chosen.music, c.chosen.music) << shown;
  }
}

TEST(CommandLine, UsageNamesEveryOptionAndTheKeys) {
  const std::string usage = usageText();
  // The search is for plain substrings, yet "--no-classic" does not contain "--classic", so each
  // must appear by itself. The folder is asked for at run time rather than spelled out here.
  for (const char* part : {"opengl", "--scale N", "--fullscreen", "--classic", "--no-classic",
                           "--scores", "--help", "--version", "F11", "Alt+Enter", "Space",
                           "Escape", "M to switch the music", userFolderShown()})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
}
