// The title screen, the play loop's screens and the runner's contract, through
// vexmarch-sim.
#include "test_support.h"

namespace {

using nlohmann::json;

// A left click seen by the screen: a frame with the button up, one with it down, and
// one with it up again.
std::string click(int x, int y) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) +
         "\nframes 1\npress left\nframes 1\nrelease left\nframes 1\n";
}

json lastDump(const sim::Result& r) {
  const std::vector<json> d = sim::dumps(r);
  return d.empty() ? json() : d.back();
}

std::string endReason(const sim::Result& r) {
  return r.lines.empty() ? "" : r.lines.back()["end"]["reason"].get<std::string>();
}

}  // namespace

TEST(Sim, MalformedLineStopsBeforeAnythingRuns) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"dump\nframes 2\njump 3\n", "script line 3: unknown command 'jump'"},
      {"# comment\n\nframes 0\n", "script line 3:"},
      {"set wave 256\n", "script line 1:"},
      {"set money -1\n", "script line 1:"},
      {"set research 6 1\n", "script line 1:"},
      {"set nosuch 1\n", "script line 1: unknown field 'nosuch'"},
      {"press middle\n", "script line 1:"},
      {"mouse 1\n", "script line 1:"},
      {"dump all\n", "script line 1:"},
      {"frames 2x\n", "script line 1:"},
  };
  for (const Case& c : cases) {
    const sim::Result r = sim::run(c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_TRUE(r.lines.empty()) << c.script;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
  }
}

TEST(Sim, DumpHasTheContractFieldsInOrder) {
  const sim::Result r = sim::run("dump\nframes 3\nset fleetDx 0.1\ndump draws\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  ASSERT_EQ(r.lines.size(), 3u);
  const json& first = r.lines[0];
  EXPECT_EQ(first["frame"], 0);
  EXPECT_EQ(first["cap"], 30);
  EXPECT_EQ(first["state"]["prevSoundKeyDown"], 1);
  EXPECT_EQ(first["state"]["soundOn"], 1);
  EXPECT_FALSE(first.contains("draws"));
  EXPECT_EQ(r.lines[1]["frame"], 3);
  EXPECT_EQ(r.lines[1]["state"]["fleetDx"].get<float>(), 0.1f);
  // The title screen draws its four pictures opaque and unscaled.
  const json& draws = r.lines[1]["draws"];
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0], json::parse(R"(["opaque","moon.png",0,0,251,246,0,0])"));
  EXPECT_EQ(draws[1], json::parse(R"(["opaque","title_vexmarch.png",0,0,377,296,263,0])"));
  EXPECT_EQ(draws[2], json::parse(R"(["opaque","exit.png",0,0,162,165,0,315])"));
  EXPECT_EQ(draws[3], json::parse(R"(["opaque","book.png",0,0,80,80,560,400])"));
  EXPECT_EQ(r.lines[2], json::parse(R"({"end":{"frame":3,"reason":"script"}})"));
}

TEST(Sim, DumpTextKeepsTheContractOrder) {
  const std::string script = "dump\n";
  char path[] = "/tmp/vexmarch-order-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(fd);
  const std::string command = std::string("'") + VEXMARCH_SIM + "' " + path;
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[4096] = {};
  ASSERT_NE(fgets(line, sizeof line, out), nullptr);
  pclose(out);
  std::remove(path);
  const std::string text = line;
  const char* order[] = {"\"frame\"", "\"state\"", "\"descentFrames\"", "\"nextFleetDy\"",
                         "\"nextFleetDx\"", "\"fleetDx\"", "\"fleetDy\"", "\"frameRate\"",
                         "\"wave\"", "\"money\"", "\"lives\"", "\"uiMode\"", "\"placeType\"",
                         "\"placeX\"", "\"prevLeftDown\"", "\"prevRightDown\"",
                         "\"selectedSlot\"", "\"research\"", "\"soundOn\"",
                         "\"titlePrevLeftDown\"", "\"overPrevLeftDown\"",
                         "\"prevSoundKeyDown\"", "\"cap\"", "\"invaders\"", "\"projectiles\"",
                         "\"buildings\"", "\"sounds\"", "\"opened\""};
  size_t at = 0;
  for (const char* key : order) {
    const size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }
}

TEST(Sim, TitleAreas) {
  enum class Effect { Nothing, Play, Exit, Instructions };
  struct Case {
    int x, y;
    Effect effect;
  };
  const Case cases[] = {
      {100, 307, Effect::Play},   {639, 0, Effect::Play},
      {100, 308, Effect::Nothing},  // the line between the areas belongs to none
      {163, 309, Effect::Exit},   {0, 479, Effect::Exit},
      {164, 309, Effect::Nothing}, {164, 401, Effect::Nothing},
      {561, 401, Effect::Instructions}, {639, 479, Effect::Instructions},
      {560, 401, Effect::Nothing}, {561, 400, Effect::Nothing},
  };
  for (const Case& c : cases) {
    // Q ends a game at once: the game-over screen's click then brings the title back.
    const sim::Result r =
        sim::run(click(c.x, c.y) + "press q\nframes 1\nrelease q\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
    if (c.effect == Effect::Exit) {
      EXPECT_EQ(endReason(r), "exit") << at;
      continue;
    }
    EXPECT_EQ(endReason(r), "script") << at;
    const json d = lastDump(r);
    EXPECT_EQ(d["state"]["frameRate"], c.effect == Effect::Play ? 30 : 0) << at;
    EXPECT_EQ(d["opened"].size(), c.effect == Effect::Instructions ? 1u : 0u) << at;
    if (c.effect == Effect::Instructions) {
      EXPECT_EQ(d["opened"][0], "docs/instructions.html");
    }
  }
}

TEST(Sim, HeldButtonWaitsForANewPress) {
  // Held from before the title screen: nothing until released and pressed again.
  const sim::Result r = sim::run(
      "mouse 100 100\npress left\nframes 5\ndump\nrelease left\nframes 1\npress left\n"
      "frames 1\ndump\n");
  const std::vector<json> d = sim::dumps(r);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["state"]["frameRate"], 0);
  EXPECT_EQ(d[1]["state"]["frameRate"], 30);
}

TEST(Sim, GameOverClickOnTheBookOpensTheInstructions) {
  // The title tests the book area with the mouse where the game-over click was made.
  const sim::Result r = sim::run(click(100, 100) + "press q\nframes 2\nrelease q\n" +
                                 click(600, 450) + "dump\n");
  const json d = lastDump(r);
  ASSERT_EQ(d["opened"].size(), 1u);
  EXPECT_EQ(d["opened"][0], "docs/instructions.html");
}

TEST(Sim, EndReasons) {
  EXPECT_EQ(endReason(sim::run("frames 2\n")), "script");
  EXPECT_EQ(endReason(sim::run("frames 2\nquit\nframes 5\ndump\n")), "quit");
  const sim::Result r = sim::run("quit\ndump\n");
  EXPECT_EQ(r.lines.size(), 1u);  // nothing runs after the end
  EXPECT_EQ(r.lines.back(), json::parse(R"({"end":{"frame":0,"reason":"quit"}})"));
  EXPECT_EQ(endReason(sim::run(click(10, 400) + "frames 5\n")), "exit");
}

TEST(Sim, PauseAndGameOverTallies) {
  // Escape pauses on a new press; the pause screen draws wave - 4 invader2b pictures.
  const sim::Result r = sim::run(click(100, 100) + "set wave 27\npress escape\nframes 1\n" +
                                 "dump draws\nrelease escape\nframes 1\npress q\nframes 1\n" +
                                 "dump draws\n");
  const std::vector<json> d = sim::dumps(r);
  ASSERT_EQ(d.size(), 2u);
  const json& pause = d[0]["draws"];
  ASSERT_EQ(pause.size(), 23u);
  EXPECT_EQ(pause[0][1], "invader2b.png");
  EXPECT_EQ(pause[19][6], 608);  // the 20th picture ends the first row
  EXPECT_EQ(pause[20][6], 0);
  EXPECT_EQ(pause[20][7], 32);
  // Q while paused ends the game into the game-over screen with its own picture.
  const json& over = d[1]["draws"];
  ASSERT_EQ(over.size(), 23u);
  EXPECT_EQ(over[0][1], "invader1.png");
}

TEST(Sim, EscapeHeldFromTheStartDoesNotPause) {
  const sim::Result r = sim::run("mouse 100 100\npress escape\nframes 1\npress left\n"
                                 "frames 1\nrelease left\nframes 3\ndump draws\nrelease escape\nframes 1\n"
                                 "press escape\nframes 1\ndump draws\n");
  const std::vector<json> d = sim::dumps(r);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["state"]["frameRate"], 30);
  EXPECT_NE(d[0]["draws"].size(), 0u);
  for (const json& draw : d[0]["draws"]) EXPECT_NE(draw[1], "invader2b.png");
  EXPECT_EQ(d[1]["draws"][0][1], "invader2b.png");
}

TEST(Sim, FastForwardCapFollowsSpaceAndOutlivesTheGame) {
  // Space let go after the game ended: the next game starts at frameRate 30 but keeps
  // the 60 cap until Space is pressed and released once.
  const sim::Result r = sim::run(click(100, 100) + "press space\nframes 1\ndump\n" +
                                 "press q\nframes 1\nrelease q\nrelease space\n" +
                                 click(100, 100) + click(100, 100) + "frames 1\ndump\n" +
                                 "press space\nframes 1\nrelease space\nframes 1\ndump\n");
  const std::vector<json> d = sim::dumps(r);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["cap"], 60);
  EXPECT_EQ(d[0]["state"]["frameRate"], 60);
  EXPECT_EQ(d[1]["cap"], 60);
  EXPECT_EQ(d[1]["state"]["frameRate"], 30);
  EXPECT_EQ(d[2]["cap"], 30);
}

TEST(Sim, SoundKeyTogglesOncePerPressAndNotWhilePaused) {
  const sim::Result r = sim::run(
      click(100, 100) + "press s\nframes 5\ndump\nrelease s\nframes 1\n" +
      // An S press that begins and ends in a pause is not seen.
      "press escape\nframes 1\nrelease escape\npress s\nframes 1\nrelease s\nframes 1\n"
      "press escape\nframes 1\nrelease escape\nframes 1\ndump\n"
      // Pressed during a pause and still held at the resume: toggles in the first frame.
      "press escape\nframes 1\nrelease escape\nframes 1\npress s\nframes 1\npress escape\n"
      "frames 1\ndump\n");
  const std::vector<json> d = sim::dumps(r);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["state"]["soundOn"], 0);
  EXPECT_EQ(d[1]["state"]["soundOn"], 0);
  EXPECT_EQ(d[2]["state"]["soundOn"], 1);
}
