// The long soak: vexmarch-soakgen writes a script of many whole games, vexmarch-sim
// plays it, and every dump is held to the game's invariants; the play must also have
// covered what a player does, so the soak cannot quietly turn into idling. The same
// script must give the same bytes every time.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "test_support.h"

namespace {

using nlohmann::json;

// A lower bound asked of the generator: the long test requires the script's own total to reach at
// least this, and then measures the run against that total.
constexpr long kSoakFrames = 200000;
constexpr long kShortFrames = 20000;
constexpr int kMoneyCap = 160;
constexpr int kFullLives = 20;
constexpr int kInvaderSlots = 256;
// One below the 256 slots, so a dump listing 256 live invaders fails even though each slot number
// would be valid.
constexpr int kMostInvaders = 255;
constexpr int kProjectileSlots = 400;
// Slots outnumber the 19 cells: slot numbers may run to 31, but the count of standing buildings is
// held to kCells.
constexpr int kBuildingSlots = 32;
constexpr int kCells = 19;
constexpr int kUpgradeEntries = 10;
constexpr int kMostBoost = 10;
constexpr int kMostUpgradePrice = 10;
constexpr int kTallyOffset = 4;  // the pause and game-over screens show wave - 4 pictures
constexpr int kMessagesKept = 20;

// The upgrades each building type's panel sells (UpgradeId values), index = type.
constexpr std::array<std::array<int, 4>, 7> kPanels{{
    {},
    {1, 2},        // GunTower: Damage, Reload
    {3, 8},        // Mine: Drill, Bunker
    {1, 2, 4},     // Launcher: Damage, Reload, Radius
    {1, 2, 5, 6},  // Tank: Damage, Reload, Range, Freeze
    {1, 2, 5, 7},  // PowerStation: Damage, Reload, Range, Time
    {2, 7, 4},     // Truck: Reload, Time, Radius
}};

// A closed list: Checker::dump fails on a name outside it, so a sound added to the game must be
// added here too.
const std::set<std::string> kSounds = {
    "acid.wav",    "boom.wav",     "cancel.wav", "gun.wav",    "land.wav",       "laser.wav",
    "mine.wav",    "misboom.wav",  "missile.wav", "nomoney.wav", "place.wav",     "power.wav",
    "research.wav", "save.wav",    "select.wav", "sell.wav",   "truckshoot.wav", "upgrade.wav"};

// What the player's actions must have reached somewhere in the soak.
const std::array<const char*, 8> kActionSounds = {
    "select.wav", "place.wav", "cancel.wav", "upgrade.wav",
    "sell.wav",   "research.wav", "nomoney.wav", "save.wav"};

// The drawing calls of a dump: their length, whether the first field names a picture,
// and where their colour starts (0: none).
struct DrawShape {
  const char* op;
  // Counts the op name itself, since it is compared with the size of the whole array: rect's 9 are
  // the name and eight numbers.
  size_t fields;
  bool picture;
  size_t colourAt;
};

// Where there is a colour it fills the last four fields: 10 to 13 of a blend, 5 to 8 of a rect or
// line.
constexpr std::array<DrawShape, 4> kDrawShapes{{
    {.op = "opaque", .fields = 8, .picture = true, .colourAt = 0},
    {.op = "blend", .fields = 14, .picture = true, .colourAt = 10},
    {.op = "rect", .fields = 9, .picture = false, .colourAt = 5},
    {.op = "line", .fields = 9, .picture = false, .colourAt = 5},
}};

// A folder of scratch files, gone with the test.
class Scratch {
 public:
  // mkdtemp overwrites the X's in place, so the template must be a writable array. If it fails,
  // dir stays empty and ok() tells the test to stop.
  Scratch() {
    char name[] = "/tmp/vexmarch-soak-XXXXXX";
    if (mkdtemp(name)) dir = name;
  }
  // Passing an error_code keeps filesystem errors from being thrown out of the destructor; a
  // folder that can't be removed doesn't fail the test.
  ~Scratch() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  // The result is put between single quotes in a shell command, so a name must not contain one.
  std::string path(const char* name) const { return dir + "/" + name; }
  bool ok() const { return !dir.empty(); }

 private:
  std::string dir;
};

// True only for exit status 0; a non-zero exit, death by signal or a shell that can't be started
// all count as failure.
bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// A file that can't be opened reads as an empty string, so two missing files would compare equal.
// Callers that compare outputs need a size check as well.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool generate(long frames, const std::string& script) {
  return shell(std::string("'") + VEXMARCH_SOAKGEN + "' " + std::to_string(frames) + " >'" +
               script + "'");
}

bool play(const std::string& script, const std::string& out) {
  return shell(std::string("'") + VEXMARCH_SIM + "' '" + script + "' >'" + out + "'");
}

// The frames a script asks for, all `frames` commands added up.
long scriptFrames(const std::string& script) {
  // A script with "frames 30" and "frames 12" gives 42. Lines with another first word, blank lines
  // and a frames line without a number add nothing; on a blank line the && stops before the word
  // left from the previous line is looked at.
  std::istringstream lines(slurp(script));
  long total = 0;
  std::string word;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    long n = 0;
    if (words >> word && word == "frames" && words >> n) total += n;
  }
  return total;
}

// Play is also the answer for whatever screenOf doesn't recognise.
enum class Screen { Play, Title, Pause, GameOver };

// Gathered over all dumps and never reset: flags only turn on and counters only grow. Nothing here
// fails a dump; the long test judges the totals at the end.
struct Coverage {
  std::array<bool, 6> research{};
  std::array<bool, 7> types{};
  std::set<std::string> sounds;
  bool fullBuilding = false;  // all ten upgrade entries taken
  bool fastCap = false;
  bool soundOff = false;
  bool farWave = false;      // wave 250 or more
  bool fullFleet = false;    // 255 invaders on the field
  bool wrapped = false;      // live invaders of waves 1..4, reached only by the wrap
  // These four count dumps that carry draws, not visits: one pause seen in two such dumps adds 2.
  int titles = 0;
  int pauses = 0;
  int endsByQ = 0;
  int endsByLives = 0;
};

// Takes the simulator's dumps in output order, then the end line. Broken rules are collected
// rather than asserted, so one run reports many of them, and seen fills up along the way.
class Checker {
 public:
  // Fields are read with at(), so a missing key throws and ends the test instead of being recorded
  // through fail().
  void dump(const json& d) {
    frame = d.at("frame").get<long>();
    // Only going backwards is wrong; two dumps of the same frame pass.
    if (frame < lastFrame) fail("frame counter went back from " + std::to_string(lastFrame));
    lastFrame = frame;
    state(d.at("state"));
    const int cap = d.at("cap").get<int>();
    if (cap != 30 && cap != 60) fail("frame cap " + std::to_string(cap));
    invaders(d.at("invaders"), d.at("state").at("wave").get<int>());
    projectiles(d.at("projectiles"));
    buildings(d.at("buildings"), d.at("state"));
    for (const json& s : d.at("sounds")) {
      if (!kSounds.contains(s.get<std::string>())) fail("unknown sound " + s.dump());
      seen.sounds.insert(s.get<std::string>());
    }
    for (const json& o : d.at("opened"))
      if (o != "docs/instructions.html") fail("opened " + o.dump());
    // Draws are optional in a dump. Without them the screen can't be told, so the title, pause and
    // game-over counts stay as they are.
    if (d.contains("draws")) draws(d.at("draws"), d.at("state"));
  }

  // A run that reached the end of its script must have played exactly the frames the script asks
  // for. One that ended by exit may stop early, so it only has to end no earlier than the last
  // dump.
  void end(const json& line, long expectedFrames) {
    const json& e = line.at("end");
    const std::string reason = e.at("reason").get<std::string>();
    if (reason != "script" && reason != "exit") fail("end reason " + reason);
    if (e.at("frame").get<long>() < lastFrame) fail("end frame before the last dump");
    if (reason == "script" && e.at("frame").get<long>() != expectedFrames)
      fail("ran " + e.at("frame").dump() + " frames of " + std::to_string(expectedFrames));
  }

  void fail(const std::string& what) {
    // Every failure is counted but only the first 20 are worded: 25 failures give a count of 25
    // and 20 messages.
    if (failures++ < kMessagesKept)
      messages += "frame " + std::to_string(frame) + ": " + what + "\n";
  }

  int failures = 0;
  std::string messages;
  Coverage seen;

 private:
  void state(const json& s) {
    const int money = s.at("money").get<int>();
    const int lives = s.at("lives").get<int>();
    const int uiMode = s.at("uiMode").get<int>();
    const int placeType = s.at("placeType").get<int>();
    const int frameRate = s.at("frameRate").get<int>();
    if (money < 0 || money > kMoneyCap) fail("money " + std::to_string(money));
    if (lives < 0 || lives > kFullLives) fail("lives " + std::to_string(lives));
    if (uiMode < 0 || uiMode > 2) fail("uiMode " + std::to_string(uiMode));
    if (placeType < 0 || placeType > 6) fail("placeType " + std::to_string(placeType));
    if (uiMode == 1 && placeType == 0) fail("placing nothing");
    // A rate of 0 is accepted only until the first non-zero one. This must come before started is
    // updated below, and a later return to 0 then fails.
    if (frameRate != 30 && frameRate != 60 && !(frameRate == 0 && !started))
      fail("frameRate " + std::to_string(frameRate));
    started = started || frameRate != 0;
    const float placeX = s.at("placeX").get<float>();
    // Like the zero rate, a placeX off the grid is tolerated until a game has set the frame rate.
    if (started && !isCell(placeX)) fail("placeX " + std::to_string(placeX));
    const int slot = s.at("selectedSlot").get<int>();
    if (slot < 0 || slot >= kBuildingSlots) fail("selectedSlot " + std::to_string(slot));
    for (size_t i = 0; i < seen.research.size(); ++i) {
      const int flag = s.at("research").at(i).get<int>();
      if (flag != 0 && flag != 1) fail("research flag " + std::to_string(flag));
      seen.research[i] = seen.research[i] || flag == 1;
    }
    const int soundOn = s.at("soundOn").get<int>();
    if (soundOn != 0 && soundOn != 1) fail("soundOn " + std::to_string(soundOn));
    seen.soundOff = seen.soundOff || soundOn == 0;
    seen.fastCap = seen.fastCap || frameRate == 60;
    seen.farWave = seen.farWave || s.at("wave").get<int>() >= 250;
  }

  // Cell centres run from 16 to 592 (16 + 32 * 18) in steps of 32. These whole numbers are exact
  // in a float, so == is enough, and 17 is no cell.
  static bool isCell(float x) {
    for (int k = 0; k < kCells; ++k)
      if (x == 16.0f + 32.0f * static_cast<float>(k)) return true;
    return false;
  }

  // A table's live slots come in slot order, each once.
  void slotsInOrder(const json& list, int slots, const char* table) {
    // Starting at -1 lets slot 0 through, while the strict comparison rejects negatives and
    // repeats: slots 0, 3, 3 fail at the second 3.
    int previous = -1;
    for (const json& row : list) {
      const int slot = row.at(0).get<int>();
      if (slot <= previous || slot >= slots)
        fail(std::string(table) + " slot " + std::to_string(slot));
      previous = slot;
    }
  }

  // Live invaders only, in slot order, all of one wave (one maxHp) and never below 0.
  void invaders(const json& list, int wave) {
    if (list.size() > kMostInvaders) fail(std::to_string(list.size()) + " invaders");
    seen.fullFleet = seen.fullFleet || list.size() == kMostInvaders;
    // An empty field at a low wave proves nothing, so invaders must be alive for this to count.
    seen.wrapped = seen.wrapped || (!list.empty() && wave >= 1 && wave < 5);
    slotsInOrder(list, kInvaderSlots, "invader");
    for (const json& v : list) {
      const int hp = v.at(3).get<int>();
      const int maxHp = v.at(4).get<int>();
      if (hp <= 0 || hp > maxHp)
        fail("invader hp " + std::to_string(hp) + " of " + std::to_string(maxHp));
      // Each row is compared with the first, so a single differing maxHp is enough to show a mixed
      // field.
      if (maxHp != list.front().at(4).get<int>()) fail("invaders of two waves");
      if (v.at(5).get<int>() < 0 || v.at(6).get<int>() < 0) fail("invader counters " + v.dump());
      const int phase = v.at(7).get<int>();
      if (phase < 0 || phase > 63) fail("animPhase " + std::to_string(phase));
    }
  }

  void projectiles(const json& list) {
    slotsInOrder(list, kProjectileSlots, "projectile");
    for (const json& p : list) {
      const int kind = p.at(1).get<int>();
      if (kind < 1 || kind > 8) fail("projectile kind " + std::to_string(kind));
      if (p.at(7).get<int>() < 0) fail("projectile effectFrames " + p.dump());
    }
  }

  void buildings(const json& list, const json& s) {
    if (list.size() > kCells) fail(std::to_string(list.size()) + " buildings");
    std::set<float> cells;
    slotsInOrder(list, kBuildingSlots, "building");
    bool selectedStands = false;
    for (const json& b : list) {
      const int type = b.at(1).get<int>();
      const float x = b.at(2).get<float>();
      // Noted before the type check, so a selected building with a bad type is reported for its
      // type only and not also as gone.
      selectedStands = selectedStands || b.at(0) == s.at("selectedSlot");
      if (type < 1 || type > 6) {
        fail("building type " + std::to_string(type));
        // The type indexes seen.types and kPanels, both of seven entries, so a bad one must not go
        // further.
        continue;
      }
      seen.types[type] = true;
      // insert().second is false when the cell is already held, which catches two buildings on one
      // cell. An x off the grid fails first and is not inserted.
      if (!isCell(x) || !cells.insert(x).second) fail("building at " + std::to_string(x));
      const json& entries = b.at(4);
      int taken = 0;
      for (const json& u : entries) {
        const int id = u.get<int>();
        // 0 is an entry not taken yet. It has to be skipped here because the panels are padded
        // with 0 and the search below would find it there.
        if (id == 0) continue;
        ++taken;
        const std::array<int, 4>& panel = kPanels[type];
        // Panel 1 is {1, 2, 0, 0}, so upgrade 3 on a type 1 building fails, while the same upgrade
        // on type 2 passes.
        if (std::find(panel.begin(), panel.end(), id) == panel.end())
          fail("upgrade " + std::to_string(id) + " on type " + std::to_string(type));
      }
      if (entries.size() != kUpgradeEntries) fail("upgrade list " + entries.dump());
      seen.fullBuilding = seen.fullBuilding || taken == kUpgradeEntries;
      const int price = b.at(5).get<int>();
      const int cooldown = b.at(3).get<int>();
      const int reload = b.at(9).get<int>();
      if (price < 1 || price > kMostUpgradePrice) fail("upgradePrice " + std::to_string(price));
      // A cooldown equal to the reload passes; no lower limit is set on it.
      if (reload < 1 || cooldown > reload)
        fail("cooldown " + std::to_string(cooldown) + " of " + std::to_string(reload));
      if (b.at(11).get<int>() > kMostBoost) fail("boost " + b.at(11).dump());
    }
    // Only uiMode 2 needs the selected slot to hold a building; in other modes selectedSlot may
    // point at an empty one.
    if (s.at("uiMode").get<int>() == 2 && !selectedStands) fail("the selected building is gone");
  }

  // Every drawing call has its fields; a screen of pictures only is a tally or the title.
  void draws(const json& list, const json& s) {
    for (const json& d : list) {
      const std::string op = d.at(0).get<std::string>();
      const DrawShape* shape = nullptr;
      for (const DrawShape& candidate : kDrawShapes)
        if (op == candidate.op) shape = &candidate;
      if (!shape || d.size() != shape->fields) {
        fail("draw " + d.dump());
        continue;
      }
      // Field 0 is the op, already matched. Field 1 must be a string when the shape has a picture,
      // and every other field must be a number.
      for (size_t i = 1; i < shape->fields; ++i)
        if (i == 1 && shape->picture ? !d[i].is_string() : !d[i].is_number())
          fail("draw " + d.dump());
      // With colourAt 0 the loop never runs, which is how opaque escapes the range check.
      for (size_t i = shape->colourAt; i > 0 && i < shape->fields; ++i)
        if (d[i].get<float>() < 0.0f || d[i].get<float>() > 1.0f) fail("draw colour " + d.dump());
    }
    const Screen screen = screenOf(list);
    // Wave 10 expects 6 pictures. The clamp comes before the cast because a negative number would
    // turn into a huge size_t.
    const size_t tally = static_cast<size_t>(std::max(0, s.at("wave").get<int>() - kTallyOffset));
    if ((screen == Screen::Pause || screen == Screen::GameOver) && list.size() != tally)
      fail("a tally of " + std::to_string(list.size()) + " pictures");
    if (screen == Screen::Title) ++seen.titles;
    if (screen == Screen::Pause) ++seen.pauses;
    // Lives tell the two endings apart: none left means the game was lost, any left means it was
    // ended by the player.
    if (screen == Screen::GameOver && s.at("lives") == 0) ++seen.endsByLives;
    if (screen == Screen::GameOver && s.at("lives") != 0) ++seen.endsByQ;
  }

  static Screen screenOf(const json& list) {
    // Up to wave 4 a tally has no pictures, so such a pause or game-over screen lands here and is
    // neither checked nor counted.
    if (list.empty()) return Screen::Play;
    if (list.front().at(1) == "moon.png") return Screen::Title;
    // One differing call is enough to rule a picture out, so an ordinary scene that merely
    // contains these invaders stays Play.
    for (const char* picture : {"invader2b.png", "invader1.png"}) {
      bool all = true;
      for (const json& d : list) all = all && d.at(1) == picture;
      // picture is a plain char pointer; wrapping the other side in std::string compares the text
      // and not the addresses.
      if (all) return picture == std::string("invader1.png") ? Screen::GameOver : Screen::Pause;
    }
    return Screen::Play;
  }

  long frame = 0;
  long lastFrame = 0;
  bool started = false;  // a game has set frameRate
};

}  // namespace

TEST(Soak, LongPlayKeepsEveryInvariant) {
  Scratch scratch;
  ASSERT_TRUE(scratch.ok());
  const std::string script = scratch.path("soak.txt");
  const std::string out = scratch.path("soak.out");
  ASSERT_TRUE(generate(kSoakFrames, script));
  const long frames = scriptFrames(script);
  // The script may run longer than asked, so the end line is checked against the frames counted
  // here and not against kSoakFrames.
  ASSERT_GE(frames, kSoakFrames);
  ASSERT_TRUE(play(script, out));

  Checker check;
  std::ifstream lines(out);
  json last;
  int dumps = 0;
  for (std::string text; std::getline(lines, text);) {
    last = json::parse(text);
    // The end line keeps its frame inside "end", so it isn't taken for a dump. last still holds it
    // after the loop, which also proves that it was the final line.
    if (last.contains("frame")) {
      check.dump(last);
      ++dumps;
    }
  }
  ASSERT_TRUE(last.contains("end")) << "no end line";
  check.end(last, frames);
  EXPECT_EQ(check.failures, 0) << check.messages;

  const Coverage& seen = check.seen;
  EXPECT_GE(dumps, 400);
  for (size_t i = 0; i < seen.research.size(); ++i)
    EXPECT_TRUE(seen.research[i]) << "research " << i;
  // Starts at 1 because type 0 is no building and its flag is never set.
  for (size_t t = 1; t < seen.types.size(); ++t)
    EXPECT_TRUE(seen.types[t]) << "building type " << t;
  for (const char* sound : kActionSounds) EXPECT_TRUE(seen.sounds.contains(sound)) << sound;
  EXPECT_TRUE(seen.fullBuilding);
  EXPECT_TRUE(seen.fastCap);
  EXPECT_TRUE(seen.soundOff);
  EXPECT_TRUE(seen.farWave);
  EXPECT_TRUE(seen.fullFleet);
  EXPECT_TRUE(seen.wrapped);
  EXPECT_GE(seen.titles, 6);
  EXPECT_GE(seen.pauses, 5);
  EXPECT_GE(seen.endsByQ, 2);
  EXPECT_GE(seen.endsByLives, 2);
}

TEST(Soak, SameScriptGivesTheSameBytes) {
  Scratch scratch;
  ASSERT_TRUE(scratch.ok());
  const std::string script = scratch.path("short.txt");
  ASSERT_TRUE(generate(kShortFrames, script));
  ASSERT_TRUE(generate(kShortFrames, scratch.path("again.txt")));
  // Compared through EXPECT_TRUE so that a mismatch doesn't print both whole files.
  EXPECT_TRUE(slurp(script) == slurp(scratch.path("again.txt")));
  ASSERT_TRUE(play(script, scratch.path("first.out")));
  ASSERT_TRUE(play(script, scratch.path("second.out")));
  const std::string first = slurp(scratch.path("first.out"));
  // Guards the comparison below, which two empty or cut-off outputs could otherwise pass.
  EXPECT_GT(first.size(), 100000u);
  EXPECT_TRUE(first == slurp(scratch.path("second.out")));
}
