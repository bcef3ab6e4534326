// How each kind of projectile is drawn: rectangles and lines only, in slot order.
#include <array>
#include <vector>

#include "test_support.h"
#include "weapons/weapons.h"

namespace {

using headless::DrawOp;
using Kind = ProjectileKind;

// Puts projectiles in the shared pool, draws them and compares what the headless device recorded
// with the exact operations expected. recorded() cuts each recorded draw down to a Shape, and the
// equality and print functions let the test library compare and show whole lists of them. Order
// within a list counts, since what is drawn later covers what came before.
struct Shape {
  DrawOp op;
  std::array<float, 4> corners;
  std::array<float, 4> colour;
};

constexpr std::array<float, 4> kWhite{1, 1, 1, 1};
constexpr std::array<float, 4> kGreen{0, 1, 0, 1};

std::vector<Shape> recorded() {
  std::vector<Shape> shapes;
  for (const headless::Draw& d : headless::currentDraws())
    shapes.push_back({d.op, {d.v[0], d.v[1], d.v[2], d.v[3]}, {d.r, d.g, d.b, d.a}});
  return shapes;
}

// The floats are compared exactly, so an expected 0.6f matches only when the drawing code arrives
// at the very same value.
bool operator==(const Shape& a, const Shape& b) {
  return a.op == b.op && a.corners == b.corners && a.colour == b.colour;
}

void PrintTo(const Shape& s, std::ostream* out) {
  *out << (s.op == DrawOp::Rect ? "rect" : s.op == DrawOp::Line ? "line" : "other");
  for (float v : s.corners) *out << ' ' << v;
  *out << " /";
  for (float v : s.colour) *out << ' ' << v;
}

}  // namespace

using ProjectilesDrawTest = GameTest;

TEST_F(ProjectilesDrawTest, EachKindHasItsShapeAndColour) {
  struct Case {
    const char* name;
    Projectile shot;
    std::vector<Shape> shapes;
  };
  // The same fields mean different things by kind. For the beam vx and vy are the far end of its
  // lines, so {98, 200, 150, 0} runs from x - 2 to the point (150, 0); for a flash param is half
  // the side, so 32 gives 68 to 132.
  const auto at = [](Kind kind, uint8_t damage, float param) {
    return Projectile{.x = 100, .y = 200, .vx = 150, .vy = 0, .kind = kind, .damage = damage,
                      .effectFrames = 0, .param = param};
  };
  const Case cases[] = {
      {"bullet of damage 5 is 6 by 12", at(Kind::Bullet, 5, 0),
       {{DrawOp::Rect, {98, 200, 104, 212}, kWhite}}},
      {"bullet of damage 2 is the 2 by 10 bar", at(Kind::Bullet, 2, 0),
       {{DrawOp::Rect, {100, 200, 102, 210}, kWhite}}},
      {"missile of damage 7", at(Kind::Missile, 7, 32),
       {{DrawOp::Rect, {97, 197, 105, 205}, kWhite}}},
      {"beam", at(Kind::Beam, 3, 8),
       {{DrawOp::Line, {98, 200, 150, 0}, {0, 1, 1, 0.4f}},
        {DrawOp::Line, {102, 200, 150, 0}, {0, 1, 1, 0.4f}},
        {DrawOp::Line, {100, 200, 150, 0}, {0, 1, 1, 0.8f}}}},
      {"blast flash", at(Kind::BlastFlash, 15, 32),
       {{DrawOp::Rect, {68, 168, 132, 232}, {1, 0, 0, 0.6f}}}},
      {"freeze shard", at(Kind::FreezeShard, 1, 30),
       {{DrawOp::Rect, {95, 199, 106, 202}, {0.3f, 1, 1, 1}}}},
      {"acid drop", at(Kind::AcidDrop, 4, 16),
       {{DrawOp::Rect, {99, 200, 102, 210}, kWhite},
        {DrawOp::Rect, {96, 203, 99, 213}, kGreen},
        {DrawOp::Rect, {102, 203, 105, 213}, kGreen}}},
      {"acid flash", at(Kind::AcidFlash, 3, 2.5f),
       {{DrawOp::Rect, {97.5f, 197.5f, 102.5f, 202.5f}, {0, 1, 0, 0.6f}}}},
      {"discharge flash", at(Kind::DischargeFlash, 15, 32),
       {{DrawOp::Rect, {68, 168, 132, 232}, {1, 1, 0, 0.6f}}}},
  };
  for (const Case& c : cases) {
    clearProjectiles();
    headless::clearDraws();
    projectiles[7] = c.shot;
    drawProjectiles();
    EXPECT_EQ(recorded(), c.shapes) << c.name;
  }
}

TEST_F(ProjectilesDrawTest, LaterSlotsAreDrawnOverEarlierOnes) {
  spawnProjectile(Kind::FreezeShard, 10, 10, 0, 0, 1, 30);
  spawnProjectile(Kind::Missile, 20, 20, 0, 0, 0, 32);
  // Freeing slot 0 and spawning again puts the newest projectile in the first slot. The bullet at
  // 30 then has to come before the older missile at 20, which shows that slots and not spawn times
  // decide the order.
  projectiles[0].kind = Kind::Free;
  spawnProjectile(Kind::Bullet, 30, 30, 0, 0, 0, 0);  // takes slot 0
  drawProjectiles();
  const std::vector<Shape> shapes = recorded();
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].corners[0], 30.0f);
  EXPECT_EQ(shapes[1].corners[0], 20.0f);
}
