#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/base.h"
#include "fleet/fleet.h"
#include "kit/platform.h"
#include "weapons/weapons.h"

void GameTest::SetUp() {
  static GameState loaded = [] {
    game.gameWindow = createGameWindow(false, 0);
    openWindow(game.gameWindow, 640, 480, -1, true, "Vexmarch");
    loadSounds();
    loadSprites();
    return game;
  }();
  game = GameState{};
  game.gameWindow = loaded.gameWindow;
  game.sounds = loaded.sounds;
  game.sprites = loaded.sprites;
  game.soundOn = 1;
  setFrameCap(game.gameWindow, 30);
  invaders.fill(Invader{});
  projectiles.fill(Projectile{});
  buildings.fill(Building{});
  newGame();
  headless::resetInput();
  headless::clearDraws();
  headless::takeSounds();
  headless::takeOpened();
}

namespace sim {

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string writeScript(const std::string& script) {
  char path[] = "/tmp/vexmarch-test-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  const bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
  close(fd);
  if (written) return path;
  std::remove(path);
  return "";
}

Result run(const std::string& script) {
  const std::string path = writeScript(script);
  if (path.empty()) {
    Result failed;
    failed.exitCode = -1;
    return failed;
  }
  Result result = runPath(path);
  std::remove(path.c_str());
  return result;
}

Result runPath(const std::string& scriptPath, const std::string& output,
               const std::string& program) {
  char base[] = "/tmp/vexmarch-run-XXXXXX";
  const int fd = mkstemp(base);
  Result result;
  result.exitCode = -1;
  if (fd < 0) return result;
  close(fd);
  const std::string out = output.empty() ? std::string(base) + ".out" : output;
  const std::string err = std::string(base) + ".err";
  const std::string command = "'" + program + "' '" + scriptPath + "' >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (output.empty()) {
    std::istringstream lines(slurp(out));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) result.lines.push_back(nlohmann::json::parse(line));
    std::remove(out.c_str());
  }
  result.errors = slurp(err);
  std::remove(base);
  std::remove(err.c_str());
  return result;
}

std::vector<nlohmann::json> dumps(const Result& result) {
  std::vector<nlohmann::json> found;
  for (const nlohmann::json& line : result.lines)
    if (line.contains("frame")) found.push_back(line);
  return found;
}

}  // namespace sim
