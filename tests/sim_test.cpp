// The title screen, the play loop's screens and the runner's contract, through
// vexmarch-sim.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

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
  // The commands after a quit run until the title screen next reads the request.
  const sim::Result r = sim::run("quit\ndump\nframes 1\ndump\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0]["frame"], 0);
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

struct QuitCase {
  const char* screen;
  std::string before;        // the script up to the quit
  const char* shownPicture;  // the first picture the screen draws, "" when not checked
  int quitFrame;             // the frame of the quit and of the one dump after it
  int endFrame;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.screen; }

class SimQuitTest : public testing::TestWithParam<QuitCase> {};

// After `quit` the commands still run until the screen's loop reads the request; then
// the program ends, whatever frames the script still asked for.
TEST_P(SimQuitTest, CommandsRunUntilTheLoopReadsTheRequest) {
  const QuitCase& c = GetParam();
  const sim::Result r =
      sim::run(c.before + "quit\nset money 77\ndump draws\nframes 1\ndump\nframes 5\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const std::vector<json> d = sim::dumps(r);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["frame"], c.quitFrame);
  EXPECT_EQ(d[0]["state"]["money"], 77);
  if (*c.shownPicture) {
    EXPECT_EQ(d[0]["draws"][0][1], c.shownPicture);
  }
  EXPECT_EQ(r.lines.back(), json({{"end", {{"frame", c.endFrame}, {"reason", "quit"}}}}));
}

// Frames still shown on the way out count: the pause screen draws one more after it has
// read the request, and the title one as the game returns to it.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimQuitTest,
    testing::Values(QuitCase{"title", "frames 2\n", "moon.png", 2, 2},
                    QuitCase{"play", click(100, 100) + "frames 4\n", "", 7, 8},
                    QuitCase{"pause",
                             click(100, 100) + "set wave 9\npress escape\nframes 2\n",
                             "invader2b.png", 5, 7},
                    QuitCase{"gameOver", click(100, 100) + "set wave 9\npress q\nframes 3\n",
                             "invader1.png", 6, 7}),
    [](const testing::TestParamInfo<QuitCase>& info) { return info.param.screen; });

TEST(Sim, QuitKeepsTheDumpsWrittenBeforeTheLoopReadsIt) {
  const sim::Result r = sim::run("frames 2\nquit\ndump\nframes 5\ndump\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0]["frame"], 2);
  EXPECT_EQ(r.lines[1], json::parse(R"({"end":{"frame":2,"reason":"quit"}})"));
}

// A script that cannot be read is not a script that ended.
TEST(Sim, UnreadableScriptFailsBeforeAnythingRuns) {
  const std::string folder = testing::TempDir() + "vexmarch_sim_folder";
  mkdir(folder.c_str(), 0700);
  for (const std::string& path : {folder, folder + "/missing"}) {
    const sim::Result r = sim::runPath(path);
    EXPECT_EQ(r.exitCode, 2) << path;
    EXPECT_TRUE(r.lines.empty()) << path;
    EXPECT_NE(r.errors.find("vexmarch-sim: cannot read " + path + ": "), std::string::npos)
        << r.errors;
  }
  rmdir(folder.c_str());
}

TEST(Sim, OutputThatCannotBeWrittenEndsTheRun) {
  const std::string path = sim::writeScript("dump\nframes 2\ndump\n");
  ASSERT_FALSE(path.empty());
  const sim::Result r = sim::runPath(path, "/dev/full");
  std::remove(path.c_str());
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(r.errors, "vexmarch-sim: cannot write the output: No space left on device\n");
}

// Each line is out as soon as it is written: stopping a long run keeps the dumps so far.
TEST(Sim, StoppedRunKeepsItsDumps) {
  const std::string script = sim::writeScript("dump\nframes 2000000000\ndump\n");
  ASSERT_FALSE(script.empty());
  const std::string out = script + ".out";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(outFd, STDOUT_FILENO);
    execl(VEXMARCH_SIM, VEXMARCH_SIM, script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  struct stat status {};
  for (int tries = 0; tries < 200 && (stat(out.c_str(), &status) != 0 || status.st_size == 0);
       ++tries)
    usleep(50'000);
  kill(child, SIGTERM);
  int exitStatus = 0;
  waitpid(child, &exitStatus, 0);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  std::remove(script.c_str());
  std::remove(out.c_str());
  ASSERT_FALSE(line.empty()) << "nothing written before the run was stopped";
  EXPECT_EQ(json::parse(line)["frame"], 0);
}

// Stopped at any moment by SIGTERM or SIGINT while it writes dumps of a busy wave (lines
// of 10 to 25 KB, larger than a pipe takes at once), the runner leaves only whole lines.
TEST(Sim, StoppedAtAnyMomentLeavesOnlyWholeLines) {
  std::string text = click(100, 200) + "set wave 40\nclearfleet\nframes 3\n";
  for (int i = 0; i < 4000; ++i) text += "frames 1\ndump draws\n";
  const std::string script = sim::writeScript(text);
  ASSERT_FALSE(script.empty());
  std::mt19937 random(20);  // fixed, so that a failure repeats
  std::uniform_int_distribution<int> moment(0, 250);
  constexpr int kRuns = 30;
  int cut = 0;
  for (int run = 0; run < kRuns; ++run) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDERR_FILENO);
      close(pipeEnds[0]);
      execl(VEXMARCH_SIM, VEXMARCH_SIM, script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    const auto stopAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(moment(random));
    bool stopped = false;
    std::string out;
    char buffer[65536];
    for (;;) {
      if (!stopped && std::chrono::steady_clock::now() >= stopAt) {
        kill(child, run % 2 == 0 ? SIGTERM : SIGINT);
        stopped = true;
      }
      pollfd ready{.fd = pipeEnds[0], .events = POLLIN, .revents = 0};
      if (poll(&ready, 1, stopped ? -1 : 5) == 0) continue;
      const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      out.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    bool whole = out.empty() || out.back() == '\n';
    for (size_t start = 0; whole && start < out.size();) {
      const size_t end = out.find('\n', start);
      whole = json::accept(out.begin() + static_cast<std::ptrdiff_t>(start),
                           out.begin() + static_cast<std::ptrdiff_t>(end));
      start = end + 1;
    }
    if (!whole) ++cut;
  }
  std::remove(script.c_str());
  EXPECT_EQ(cut, 0) << "runs of " << kRuns << " that left a cut line";
}

// A reader that stops reading leaves the runner waiting on a full pipe: SIGTERM or SIGINT
// still ends it at once, and what the pipe holds is whole lines. The one-page pipe is
// smaller than a line of a busy wave's draws.
struct UnreadPipeCase {
  const char* name;
  int signal;
  int pipeBytes;  // 0: as the system makes it
};

const UnreadPipeCase kUnreadPipeCases[] = {
    {.name = "Term", .signal = SIGTERM, .pipeBytes = 0},
    {.name = "Interrupt", .signal = SIGINT, .pipeBytes = 0},
    {.name = "TermOnePagePipe", .signal = SIGTERM, .pipeBytes = 4096},
};

class UnreadPipe : public ::testing::TestWithParam<UnreadPipeCase> {};

TEST_P(UnreadPipe, StoppingSignalEndsTheWaitingRunner) {
  const UnreadPipeCase& c = GetParam();
  std::string text = click(100, 200) + "set wave 40\nclearfleet\nframes 3\n";
  for (int i = 0; i < 400; ++i) text += "frames 1\ndump draws\n";
  const std::string script = sim::writeScript(text);
  ASSERT_FALSE(script.empty());
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  if (c.pipeBytes > 0) {
    ASSERT_EQ(fcntl(pipeEnds[0], F_SETPIPE_SZ, c.pipeBytes), c.pipeBytes);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execl(VEXMARCH_SIM, VEXMARCH_SIM, script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  // Full: the pipe's fill stays the same for half a second.
  int held = -1;
  int steady = 0;
  for (int tries = 0; tries < 400 && steady < 10; ++tries) {
    usleep(50'000);
    int now = 0;
    ASSERT_EQ(ioctl(pipeEnds[0], FIONREAD, &now), 0);
    steady = now > 0 && now == held ? steady + 1 : 0;
    held = now;
  }
  ASSERT_EQ(steady, 10) << "the pipe never filled";
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the runner ended without waiting";

  const auto stopped = std::chrono::steady_clock::now();
  kill(child, c.signal);
  // Far beyond the moment it takes; a runner that holds the signal never ends at all.
  constexpr auto kPatience = std::chrono::seconds(10);
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - stopped < kPatience)
    usleep(5'000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - stopped);
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  std::string out;
  char buffer[65536];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  std::remove(script.c_str());

  ASSERT_EQ(ended, child) << "the runner still waited " << took.count() << " ms after the signal";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
  RecordProperty("milliseconds_to_end", static_cast<int>(took.count()));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n') << "the last line was cut";
  int lines = 0;
  for (size_t start = 0; start < out.size(); ++lines) {
    const size_t end = out.find('\n', start);
    ASSERT_TRUE(json::accept(out.begin() + static_cast<std::ptrdiff_t>(start),
                             out.begin() + static_cast<std::ptrdiff_t>(end)))
        << "line " << lines + 1 << " is not whole";
    start = end + 1;
  }
  EXPECT_GT(lines, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, UnreadPipe, ::testing::ValuesIn(kUnreadPipeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sim, OverlongLineIsRefusedWithoutEchoingIt) {
  // Longer than a read buffer, with bytes that a terminal would act on, after lines that
  // span several buffers.
  std::string script;
  for (int i = 0; i < 20000; ++i) script += "mouse 1 2\n";
  script += std::string(100000, '\x1b') + "\ndump\n";
  const sim::Result r = sim::run(script);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.errors, "script line 20001: longer than 4096 bytes\n");
  const sim::Result last = sim::run(script.substr(0, 200000) + "jump\x1b[2J");
  EXPECT_EQ(last.errors, "script line 20001: unknown command 'jump\\x1b[2J'\n");
}

// Only the game's own relative names turn "\" into "/"; the folder keeps every byte.
TEST(Sim, InstallFolderMayHoldAnyName) {
  const std::string built = std::filesystem::path(VEXMARCH_SIM).parent_path().string();
  const std::string folder = testing::TempDir() + "vexmarch back\\slash\ttab";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string program = folder + "/vexmarch-sim";
  std::filesystem::copy_file(VEXMARCH_SIM, program);
  for (const char* data : {"pix", "snd", "docs"})
    std::filesystem::create_directory_symlink(built + "/" + data, folder + "/" + data);
  const std::string script = sim::writeScript(click(600, 450) + "dump\n");
  ASSERT_FALSE(script.empty());
  const sim::Result r = sim::runPath(script, "", program);
  std::remove(script.c_str());
  std::filesystem::remove_all(folder);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  const json d = lastDump(r);
  EXPECT_EQ(d["opened"], json::array({"docs/instructions.html"}));
}

// A recording of the real game that lost its trailer (the game was killed, its disk
// filled) replays as far as it got and says it was cut short.
TEST(Sim, RecordingCutShortReplaysAndSaysSo) {
  struct Case {
    std::string script;
    bool cutShort;
  };
  const std::string header = "# the input of a vexmarch session, for vexmarch-sim\nmouse 5 5\n";
  const Case cases[] = {
      {header + "frames 3\n# presented 3 frames\n", false},
      {header + "frames 3\n", true},
      {header + "frames 3", true},
      {"mouse 5 5\nframes 3\n", false},  // a script of its own, not a recording
  };
  for (const Case& c : cases) {
    const sim::Result r = sim::run(c.script);
    EXPECT_EQ(r.exitCode, 0) << c.script;
    EXPECT_EQ(r.lines.back(), json::parse(R"({"end":{"frame":3,"reason":"script"}})"));
    EXPECT_EQ(r.errors.find("the recording was cut short; it replays as far as it got\n") !=
                  std::string::npos,
              c.cutShort)
        << c.script << r.errors;
  }
}
