// usage: vexmarch-replay-check RECORDING REPLAY CELL MONEY_BEFORE MONEY_AFTER
// Holds the replay of a recorded journey against what the real game showed. REPLAY is
// vexmarch-sim's output for the recording with a `dump draws` before and one frame after
// every change of input. The replay must leave by the title's exit area at the frame
// count the game itself presented, pass the screens in the journey's order, and place
// one GunTower at CELL on the very frame of a left press, paid from MONEY_BEFORE to
// MONEY_AFTER (the bright cells counted on the real screen).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr int kGunTower = 1;
constexpr int kGunTowerPrice = 3;

enum class Screen { Title, Play, Pause, GameOver };

const char* screenName(Screen s) {
  switch (s) {
    case Screen::Title: return "title";
    case Screen::Play: return "play";
    case Screen::Pause: return "pause";
    case Screen::GameOver: return "game over";
  }
  return "?";
}

struct Recording {
  long presented = -1;          // from the closing comment
  std::vector<long> leftPresses;  // the frame that first reads each left press
};

int failures = 0;

void expect(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "replay: %s\n", what.c_str());
  ++failures;
}

Recording readRecording(const char* path) {
  Recording r;
  std::ifstream in(path);
  long frames = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string a, b, c;
    words >> a >> b >> c;
    if (a == "frames") frames += std::stol(b);
    if (a == "press" && b == "left") r.leftPresses.push_back(frames + 1);
    if (a == "#" && b == "presented") r.presented = std::stol(c);
  }
  return r;
}

// A tally screen draws nothing but one invader picture over and over.
bool onlyPicture(const json& draws, const char* picture) {
  for (const json& d : draws)
    if (d[0] != "blend" || d[1] != picture) return false;
  return true;
}

Screen screenOf(const json& draws) {
  if (draws[0][0] == "opaque" && draws[0][1] == "moon.png") return Screen::Title;
  if (onlyPicture(draws, "invader2b.png")) return Screen::Pause;
  if (onlyPicture(draws, "invader1.png")) return Screen::GameOver;
  return Screen::Play;
}

const json* gunTowerAt(const json& dump, float cell) {
  for (const json& b : dump["buildings"])
    if (b[1] == kGunTower && b[2].get<float>() == cell) return &b;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: vexmarch-replay-check RECORDING REPLAY CELL MONEY_BEFORE MONEY_AFTER\n");
    return 2;
  }
  const Recording recording = readRecording(argv[1]);
  const float cell = std::stof(argv[3]);
  const int moneyBefore = std::stoi(argv[4]);
  const int moneyAfter = std::stoi(argv[5]);

  std::vector<json> dumps;
  json end;
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);) {
    json j = json::parse(line);
    if (j.contains("end"))
      end = j["end"];
    else
      dumps.push_back(std::move(j));
  }
  expect(recording.presented > 0, "the recording has no closing '# presented N frames'");
  expect(!end.is_null() && end["reason"] == "exit", "the replay did not end by the exit area");
  expect(!end.is_null() && end["frame"] == recording.presented,
         "the replay ended at frame " + end.value("frame", json(-1)).dump() + ", the game after " +
             std::to_string(recording.presented));

  std::vector<Screen> screens;
  for (const json& d : dumps) {
    if (d["draws"].empty()) continue;  // nothing presented yet
    const Screen s = screenOf(d["draws"]);
    if (screens.empty() || screens.back() != s) screens.push_back(s);
  }
  const std::vector<Screen> journey{Screen::Title, Screen::Play,     Screen::Pause,
                                    Screen::Play,  Screen::GameOver, Screen::Title};
  std::string seen;
  for (Screen s : screens) seen += std::string(seen.empty() ? "" : ", ") + screenName(s);
  expect(screens == journey, "the replay's screens were: " + seen);

  size_t placed = 0;
  while (placed < dumps.size() && !gunTowerAt(dumps[placed], cell)) ++placed;
  expect(placed > 0 && placed < dumps.size(),
         "no GunTower stands at " + std::string(argv[3]) + " in the replay");
  if (placed > 0 && placed < dumps.size()) {
    const json& before = dumps[placed - 1];
    const json& after = dumps[placed];
    const long frame = after["frame"];
    expect(before["frame"] == frame - 1, "the placement was not dumped one frame apart");
    expect(std::find(recording.leftPresses.begin(), recording.leftPresses.end(), frame) !=
               recording.leftPresses.end(),
           "the GunTower came at frame " + std::to_string(frame) + ", not with a left press");
    expect(before["state"]["money"] == moneyBefore,
           "money before the placement: replay " + before["state"]["money"].dump() +
               ", screen " + std::to_string(moneyBefore));
    expect(after["state"]["money"] == moneyAfter,
           "money after the placement: replay " + after["state"]["money"].dump() + ", screen " +
               std::to_string(moneyAfter));
    expect(before["state"]["money"].get<int>() - after["state"]["money"].get<int>() ==
               kGunTowerPrice,
           "the placement did not cost 3");
    expect(after["buildings"].size() == 1, "the placement frame shows more than the one building");
  }
  expect(!dumps.empty() && gunTowerAt(dumps.back(), cell),
         "the GunTower does not stand at the end of the replay");

  if (failures > 0) return 1;
  std::printf("replay: %zu dumps, the same %ld frames, GunTower placed at %s with money %d -> %d\n",
              dumps.size(), recording.presented, argv[3], moneyBefore, moneyAfter);
  return 0;
}
