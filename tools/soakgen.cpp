// vexmarch-soakgen: writes a long vexmarch-sim script of varied play, the same on
// every run. Whole games one after another: buying every building type and placing
// it, selecting, upgrading and selling, research, pauses, double speed, the sound key,
// right-click cancels and jumps to far waves (the wrap after wave 255 included); each
// game ends by Q or by running out of lives and goes back to the title.
//
// usage: vexmarch-soakgen [FRAMES]   the script runs at least FRAMES frames
//                                    (200000 when not given); it goes to standard output
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/tables.h"

namespace {

constexpr long kDefaultFrames = 200000;

// The soak's own dice (splitmix64), so the script never depends on the game's random source.
class Dice {
 public:
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool percent(int p) { return below(100) < p; }

 private:
  uint64_t next() {
    state += 0x9e3779b97f4a7c15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  uint64_t state = 0x5645584d41524348ull;
};

// What the player needs of a type, from the game's own tables: a type added to the game
// is bought, placed, upgraded and sold here too.
struct Kind {
  int price;
  int barPosition;     // of its build button
  int upgradeButtons;  // panel positions before the sell button
  int quickerButton;   // the panel position that shortens its reload (its first upgrade if none)
};

constexpr Kind kindOf(BuildingType type) {
  const base::Panel& panel = base::panelOf(type);
  Kind kind{.price = base::kindOf(type).price,
            .barPosition = base::kindOf(type).barPosition,
            .upgradeButtons = panel.buttons - 1,
            .quickerButton = 0};
  for (int n = kind.upgradeButtons - 1; n >= 0; --n)
    if (panel.upgrades[n] == UpgradeId::Reload || panel.upgrades[n] == UpgradeId::Drill)
      kind.quickerButton = n;
  return kind;
}

constexpr int kTypes = kBuildingTypes - 1;  // None is never bought
constexpr int kSlots = kBuildingSlots;
constexpr int kCells = 19;
constexpr int kFirstCell = static_cast<int>(kFirstCellX);
constexpr int kCellSize = static_cast<int>(kCellWidth);
constexpr int kBoxTop = static_cast<int>(kBuildingTop);  // a building's box, edges included
constexpr int kBoxBottom = static_cast<int>(kGroundTop);
constexpr int kBarTop = static_cast<int>(base::kBarTop);
constexpr int kBarBottom = static_cast<int>(base::kBarBottom);
constexpr int kBarPositions = static_cast<int>(base::kBuildBarPositions.size());
constexpr int kResearchPrice = base::kResearchPrice;
constexpr int kFullLives = kNewGameStart.lives;
constexpr int kTitlePlayBottom = 307;  // a click above y 308 on the title plays a game
constexpr int kPanelClicksMax = 6;

int barLeft(int n) { return static_cast<int>(base::kBuildBarPositions[n].hitLeft); }
int barRight(int n) { return static_cast<int>(base::kBuildBarPositions[n].hitRight); }
int researchLeft(int n) { return static_cast<int>(base::kResearchBarPositions[n].hitLeft); }
int researchRight(int n) { return static_cast<int>(base::kResearchBarPositions[n].hitRight); }
int cellLeft(int cell) { return kFirstCell + kCellSize * cell; }

// A building as the script believes it stands.
struct Standing {
  int cell = -1;  // -1: free slot
  BuildingType type = BuildingType::None;
};

// Plays whole games into a script, keeping what it believes of the running game: the
// buildings in their slots. That is exact as long as the game does not end on its
// own; every action that clicks where the title screen's exit lies first makes sure
// a game is running (see guard).
class Player {
 public:
  explicit Player(long frames) : target(frames) {}

  std::string play() {
    run(3);
    dump(true);
    while (frames < target) {
      const long length = dice.between(static_cast<int>(target / 14), static_cast<int>(target / 8));
      playGame(frames + length);
    }
    if (spaceHeld) release("space");
    run(5);
    dump(true);
    return text;
  }

 private:
  // Writing the script.
  void line(const std::string& s) {
    text += s;
    text += '\n';
  }
  void mouse(int x, int y) { line("mouse " + std::to_string(x) + " " + std::to_string(y)); }
  void press(const char* name) { line(std::string("press ") + name); }
  void release(const char* name) { line(std::string("release ") + name); }
  void set(const char* field, int value) {
    line(std::string("set ") + field + " " + std::to_string(value));
  }
  void dump(bool draws) {
    line(draws ? "dump draws" : "dump");
    lastDump = frames;
  }
  // In far waves a row of invaders can land every frame, so the lives are topped up
  // after each one and the game never ends behind the script's back.
  void run(int n) {
    frames += n;
    if (!keepAlive) {
      line("frames " + std::to_string(n));
      return;
    }
    for (int i = 0; i < n; ++i) {
      line("frames 1");
      set("lives", kFullLives);
    }
  }
  void click(int x, int y, const char* button = "left") {
    mouse(x, y);
    press(button);
    run(dice.between(1, 3));
    release(button);
    run(dice.between(1, 3));
  }
  void tap(const char* key, int holdMax = 3) {
    press(key);
    run(dice.between(1, holdMax));
    release(key);
    run(dice.between(1, 3));
  }
  // High on the screen: on the title a click plays a game, on the game-over screen it
  // closes it, and in an idle or paused game it does nothing.
  void clickHigh() { click(anyX(), dice.between(0, kTitlePlayBottom)); }
  int anyX() { return dice.between(0, kFieldWidth - 1); }
  int anyY() { return dice.between(0, kFieldHeight - 1); }
  void cancel() { click(anyX(), anyY(), "right"); }
  void maybeDump() {
    if (frames - lastDump < dumpGap) return;
    dump(dice.percent(15));
    dumpGap = dice.between(200, 500);
  }

  // A game that ended on its own shows the game-over screen, and the title screen
  // follows: a click there on the build bar would leave the program. Two clicks in the
  // title's play area, harmless in an idle game, first close the game-over screen and
  // then start a new game. The lives are topped up so the clicks that follow are safe.
  void guard() {
    if (!keepAlive) set("lives", kFullLives);
    for (int i = 0; i < 2; ++i) clickHigh();
  }

  void newGameModel() {
    slots.fill(Standing{});
    researched.fill(false);
  }

  void playGame(long end) {
    clickHigh();
    newGameModel();
    run(dice.between(1, 40));
    dump(dice.percent(50));
    while (frames < end) {
      act();
      maybeDump();
    }
    endGame();
  }

  void act() {
    const int roll = dice.below(100);
    if (roll < 16) return wait();
    if (roll < 36) return build();
    if (roll < 52) return upgrade();
    if (roll < 56) return sell();
    if (roll < 64) return research();
    if (roll < 70) return pause();
    if (roll < 74) return tap("s", 10);
    if (roll < 80) return toggleSpace();
    if (roll < 86) return farWaves();
    if (roll < 90) return wander();
    if (roll < 93) return cancel();
    if (roll < 95) return fortify();
    return wait();
  }

  void wait() { run(dice.between(20, keepAlive ? 60 : 500)); }

  void wander() {
    for (int i = dice.between(1, 5); i > 0; --i) {
      mouse(dice.between(-60, 700), dice.between(-60, 540));
      run(dice.between(1, 20));
    }
  }

  void toggleSpace() {
    spaceHeld = !spaceHeld;
    if (spaceHeld)
      press("space");
    else
      release("space");
    run(dice.between(1, 60));
  }

  // The type bought next: often the one placed least so far, so every type stands.
  BuildingType chooseType() {
    if (dice.percent(50)) return static_cast<BuildingType>(dice.between(1, kTypes));
    BuildingType least = BuildingType::GunTower;
    for (int t = 1; t <= kTypes; ++t)
      if (placed[t] < placed[static_cast<int>(least)]) least = static_cast<BuildingType>(t);
    return least;
  }

  std::vector<int> cells(bool taken) const {
    std::array<bool, kCells> used{};
    for (const Standing& s : slots)
      if (s.cell >= 0) used[s.cell] = true;
    std::vector<int> found;
    for (int c = 0; c < kCells; ++c)
      if (used[c] == taken) found.push_back(c);
    return found;
  }

  int pick(const std::vector<int>& from) { return from[dice.below(static_cast<int>(from.size()))]; }

  // A mouse x that snaps to the cell: the first and last cells reach the screen's edges.
  int snapX(int cell) {
    const int lo = cell == 0 ? 0 : cellLeft(cell);
    const int hi = cell == kCells - 1 ? kFieldWidth - 1 : cellLeft(cell) + kCellSize - 1;
    return dice.between(lo, hi);
  }

  void clickBar(int position) {
    click(dice.between(barLeft(position), barRight(position)), dice.between(kBarTop, kBarBottom));
  }

  void build() { build(chooseType()); }

  void build(BuildingType type) {
    const std::vector<int> free = cells(false);
    if (free.empty()) return sell();
    const Kind kind = kindOf(type);
    const int count = dice.between(1, std::min<int>(3, static_cast<int>(free.size())));
    // Sometimes exactly enough, so the last placement ends placing for want of money.
    const int needed = kind.price * count;
    set("money", dice.percent(15) ? needed : dice.between(needed, kMoneyCap));
    guard();
    clickBar(kind.barPosition);
    for (int i = 0; i < count; ++i) {
      const std::vector<int> taken = cells(true);
      if (!taken.empty() && dice.percent(15)) click(snapX(pick(taken)), anyY());
      const std::vector<int> open = cells(false);
      const int cell = pick(open);
      // Only the x counts while placing: the bar, the field and the sky all place.
      const int y = dice.percent(30) ? dice.between(kBarTop, kBarBottom) : anyY();
      click(snapX(cell), y);
      standUp(cell, type);
      if (dice.percent(40)) run(dice.between(1, 30));
    }
    cancel();
  }

  void standUp(int cell, BuildingType type) {
    for (Standing& s : slots)
      if (s.cell < 0) {
        s = {.cell = cell, .type = type};
        break;
      }
    ++placed[static_cast<int>(type)];
  }

  // The slot that a click at (x, y) selects: the lowest one whose box holds the mouse.
  int slotAt(int x, int y) const {
    if (y < kBoxTop || y > kBoxBottom) return -1;
    for (int i = 0; i < kSlots; ++i) {
      const int left = slots[i].cell < 0 ? -1 : cellLeft(slots[i].cell);
      if (left >= 0 && x >= left && x <= left + kCellSize) return i;
    }
    return -1;
  }

  // Selects a standing building; the result is its slot, or -1 with nothing standing.
  int select() {
    const std::vector<int> taken = cells(true);
    return taken.empty() ? -1 : select(pick(taken));
  }

  int select(int cell) {
    const int left = cellLeft(cell);
    // Mostly inside the box, now and then on an edge shared with a neighbour.
    const int x = dice.percent(90) ? dice.between(left + 1, left + kCellSize - 1)
                                   : (dice.percent(50) ? left : left + kCellSize);
    const int y = dice.between(kBoxTop, kBoxBottom);
    click(x, y);
    return slotAt(x, y);
  }

  void upgrade() {
    if (cells(true).empty()) return build();
    guard();
    int slot = select();
    const bool fill = dice.percent(15);  // buy until the ten entries are full and past
    const int clicks = fill ? kUpgradeEntries + 2 : dice.between(1, kPanelClicksMax);
    for (int i = 0; i < clicks; ++i) {
      const Kind kind = kindOf(slots[slot].type);
      const int roll = dice.below(100);
      if (fill || roll < 40)
        set("money", dice.between(fill ? kUpgradeEntries : 0, kMoneyCap));
      if (!fill && roll >= 92) {
        slot = select();  // another building, or the same one again
        continue;
      }
      const int sell = kind.upgradeButtons;
      if (!fill && roll >= 85 && sell + 1 < kBarPositions)
        clickBar(dice.between(sell + 1, kBarPositions - 1));  // a position this panel lacks
      else
        clickBar(dice.below(kind.upgradeButtons));
    }
    if (dice.percent(20)) return sellSelected(slot);
    cancel();
  }

  // Every research, every cell built on with shooters, many of them with their reload
  // bought down to the floor, then often a far wave: together they fill the
  // projectile pool.
  void fortify() {
    for (int item = 0; item < kResearchItems; ++item) {
      set("money", kResearchPrice);
      clickResearch(dice.between(researchLeft(item), researchRight(item)));
      researched[item] = true;
    }
    constexpr std::array<BuildingType, 4> kShooters = {BuildingType::GunTower, BuildingType::Truck,
                                                       BuildingType::Launcher, BuildingType::Tank};
    while (!cells(false).empty()) build(kShooters[dice.below(kShooters.size())]);
    for (const Standing& standing : slots) {
      if (standing.cell < 0 || dice.percent(40)) continue;
      guard();
      const int slot = select(standing.cell);
      for (int i = 0; i < kUpgradeEntries; ++i) {
        set("money", kMoneyCap);
        clickBar(kindOf(slots[slot].type).quickerButton);
      }
      cancel();
    }
    if (dice.percent(50)) farWaves();
  }

  void sellSelected(int slot) {
    clickBar(kindOf(slots[slot].type).upgradeButtons);
    slots[slot] = Standing{};
  }

  void sell() {
    if (cells(true).empty()) return build();
    guard();
    sellSelected(select());
  }

  void research() {
    int item = dice.below(kResearchItems);
    if (dice.percent(70))
      for (int i = 0; i < kResearchItems; ++i)
        if (!researched[i]) item = i;
    const int roll = dice.below(100);
    if (roll < 70) set("money", kResearchPrice);
    else if (roll < 80) set("money", kResearchPrice - 1);
    // Over the whole drawn button: its left 2n pixels do not answer.
    const int x = dice.between(researchRight(item) - 32, researchRight(item));
    clickResearch(x);
    if (roll < 70 && x >= researchLeft(item)) researched[item] = true;
  }

  void clickResearch(int x) {
    cancel();  // research answers only while nothing is selected
    click(x, dice.between(kBarTop, kBarBottom));
  }

  void pause() {
    tap("escape", dice.percent(20) ? 40 : 3);
    for (int i = dice.between(1, 4); i > 0; --i) {
      const int roll = dice.below(100);
      if (roll < 40) run(dice.between(5, 200));
      else if (roll < 55) tap("s");
      else if (roll < 70) clickHigh();
      else if (roll < 85) dump(true);
      else tap("space");
    }
    tap("escape", dice.percent(20) ? 40 : 3);
  }

  // A far wave played for a while under the base's fire, then back to early waves.
  void farWaves() {
    keepAlive = true;
    const int roll = dice.below(100);
    int before = dice.between(40, 248);
    if (roll < 25) before = 254;  // wave 255: a Swarm of 255, then the wrap to 0
    else if (roll < 50) before = dice.between(249, 254);
    else if (roll < 75) before = 4 * dice.between(16, 63) + 2;  // Swarm waves of 255
    set("wave", before);
    line("clearfleet");
    run(dice.between(1, 10));
    dump(dice.percent(30));
    const long end = frames + dice.between(100, 400);
    while (frames < end) {
      const int act = dice.below(100);
      if (act < 35) wait();
      else if (act < 55) build();
      else if (act < 70) upgrade();
      else if (act < 80) research();
      else if (act < 90) toggleSpace();
      else pause();
      maybeDump();
    }
    if (dice.percent(50)) {
      line("clearfleet");  // the next wave comes at once; after 255 comes wave 0
      run(dice.between(2, 60));
      dump(dice.percent(30));
    }
    set("wave", dice.between(4, 20));
    line("clearfleet");
    run(2);
    keepAlive = false;
  }

  void endGame() {
    if (dice.percent(55)) {
      if (dice.percent(30)) tap("escape");  // Q also ends a paused game
      press("q");
      run(dice.between(1, 3));
      release("q");
      run(dice.between(5, 60));
    } else {
      // A full Standard wave dropped on the base: 255 landings are more than any
      // count of Bunkers (190 at most) and lives together.
      set("lives", dice.between(1, kFullLives));
      set("wave", 4 * dice.between(32, 63));
      line("clearfleet");
      run(1);
      set("descentFrames", 300);
      set("fleetDy", 24);
      run(dice.between(90, 150));
    }
    dump(true);
    clickHigh();
    run(dice.between(2, 30));
    dump(true);
  }

  Dice dice;
  std::string text;
  long target;
  long frames = 0;
  long lastDump = 0;
  long dumpGap = 300;
  bool keepAlive = false;
  bool spaceHeld = false;
  std::array<Standing, kSlots> slots{};
  std::array<bool, kResearchItems> researched{};
  std::array<long, kTypes + 1> placed{};
};

}  // namespace

int main(int argc, char** argv) {
  long frames = kDefaultFrames;
  if (argc == 2) {
    const std::string word = argv[1];
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), frames);
    if (ec != std::errc() || end != word.data() + word.size()) frames = 0;
  }
  if (argc > 2 || frames < 1) {
    std::fprintf(stderr, "usage: vexmarch-soakgen [FRAMES]\n");
    return 2;
  }
  const std::string script = Player(frames).play();
  std::fwrite(script.data(), 1, script.size(), stdout);
  return 0;
}
