/*
 * Writes the present state of the game as one JSON object on one line, read from the global game
 * record, the slot tables and the headless kit. A single writer passes from section to section and
 * appends to one string, so the order of the calls is the order of the keys. The writer places
 * commas from two flags, which lets a section add its members without knowing what came before.
 */
#include "sim/dump.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

#include "base/base.h"
#include "fleet/fleet.h"
#include "ground/ground.h"
#include "headless/headless.h"
#include "sim/decimal.h"
#include "sim/state_fields.h"
#include "weapons/weapons.h"

namespace {

// Writes a JSON array's items with commas between them.
class Out {
 public:
  // Keeps a reference, so the string must outlive the writer.
  explicit Out(std::string& text) : s(text) {}
  Out& raw(const char* text) {
    s += text;
    return *this;
  }
  Out& key(const char* name) {
    sep();
    s += '"';
    s += name;
    s += "\":";
    // Makes the next sep return without a comma: the value follows its colon directly, and the
    // comma waits for the next key, as in {"a":1,"b":2}.
    pendingValue = true;
    return *this;
  }
  // Callers cast to long long because an int or uint8_t would match this overload and the float
  // one equally well, which does not compile.
  Out& num(long long v) {
    sep();
    s += std::to_string(v);
    return *this;
  }
  // The shortest decimal that reads back to the same float.
  Out& num(float v) {
    sep();
    char buffer[32];
#if defined(__cpp_lib_to_chars)
    char* end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
#else
    char* end = writeShortest(buffer, v);  // the same text, where the library lacks it
#endif
    s.append(buffer, end);
    return *this;
  }
  Out& str(const std::string& v) {
    sep();
    s += jsonString(v);
    return *this;
  }
  Out& open(char bracket) {
    sep();
    s += bracket;
    first = true;
    return *this;
  }
  Out& close(char bracket) {
    s += bracket;
    // One flag serves all depths: a closed bracket counts as an item of its parent, so even after
    // an empty [] the next sibling gets its comma.
    first = false;
    return *this;
  }

 private:
  void sep() {
    if (pendingValue) {
      pendingValue = false;
      return;
    }
    if (!first) s += ',';
    first = false;
  }
  std::string& s;
  bool first = true;
  bool pendingValue = false;
};

void state(Out& o) {
  o.key("state").open('{');
  for (const StateField& field : kStateFields) {
    o.key(field.name);
    // The lambda is compiled for every member type the variant can hold, so a new type must fit
    // one of the three branches; enums take the last.
    std::visit(
        [&](auto member) {
          const auto& held = game.*member;
          using Held = std::remove_cvref_t<decltype(held)>;
          if constexpr (std::is_same_v<Held, float>) {
            o.num(held);
          } else if constexpr (std::is_class_v<Held>) {
            o.open('[');
            for (const auto item : held) o.num(static_cast<long long>(item));
            o.close(']');
          } else {
            o.num(static_cast<long long>(held));
          }
        },
        field.place);
  }
  o.close('}');
}

void tables(Out& o) {
  o.key("invaders").open('[');
  for (int i = 0; i < kInvaderSlots; ++i) {
    const Invader& v = invaders[i];
    // Free slots are left out, so each row starts with its slot number: with only slots 0 and 2
    // alive, the rows start with 0 and 2.
    if (v.hp == 0) continue;
    o.open('[').num(static_cast<long long>(i)).num(v.x).num(v.y).num(static_cast<long long>(v.hp));
    o.num(static_cast<long long>(v.maxHp)).num(static_cast<long long>(v.frozenFrames));
    o.num(static_cast<long long>(v.acidFrames)).num(static_cast<long long>(v.animPhase)).close(']');
  }
  o.close(']');
  o.key("projectiles").open('[');
  for (int i = 0; i < kProjectileSlots; ++i) {
    const Projectile& p = projectiles[i];
    if (p.kind == ProjectileKind::Free) continue;
    // Kinds go out as their enum numbers, a Bullet as 1, so reordering the enum changes the
    // output.
    o.open('[').num(static_cast<long long>(i)).num(static_cast<long long>(p.kind));
    o.num(p.x).num(p.y).num(p.vx).num(p.vy).num(static_cast<long long>(p.damage));
    o.num(static_cast<long long>(p.effectFrames)).num(p.param).close(']');
  }
  o.close(']');
  o.key("buildings").open('[');
  for (int i = 0; i < kBuildingSlots; ++i) {
    const Building& b = buildings[i];
    if (b.type == BuildingType::None) continue;
    o.open('[').num(static_cast<long long>(i)).num(static_cast<long long>(b.type)).num(b.x);
    o.num(static_cast<long long>(b.cooldown)).open('[');
    // Free upgrades are written too, as 0, so position in this inner list still tells the place.
    for (UpgradeId u : b.upgrades) o.num(static_cast<long long>(u));
    o.close(']').num(static_cast<long long>(b.upgradePrice)).num(static_cast<long long>(b.power));
    o.num(b.range).num(static_cast<long long>(b.effectFrames)).num(static_cast<long long>(b.reload));
    o.num(static_cast<long long>(b.boostFrames)).num(static_cast<long long>(b.boost)).close(']');
  }
  o.close(']');
}

void strings(Out& o, const char* name, const std::vector<std::string>& items) {
  o.key(name).open('[');
  for (const std::string& item : items) o.str(item);
  o.close(']');
}

void draws(Out& o) {
  o.key("draws").open('[');
  for (const headless::Draw& d : headless::presentedDraws()) {
    o.open('[');
    switch (d.op) {
      case headless::DrawOp::Opaque:
        o.str("opaque").str(d.picture);
        for (int i = 0; i < 4; ++i) o.num(d.v[i]);
        // The cast drops any fraction: 32.5 would come out as 32.
        o.num(static_cast<long long>(d.v[4])).num(static_cast<long long>(d.v[5]));
        break;
      case headless::DrawOp::Blend:
        o.str("blend").str(d.picture);
        for (float v : d.v) o.num(v);
        o.num(d.r).num(d.g).num(d.b).num(d.a);
        break;
      case headless::DrawOp::Rect:
      case headless::DrawOp::Line:
        o.str(d.op == headless::DrawOp::Rect ? "rect" : "line");
        for (int i = 0; i < 4; ++i) o.num(d.v[i]);
        o.num(d.r).num(d.g).num(d.b).num(d.a);
        break;
    }
    o.close(']');
  }
  o.close(']');
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Without the cast, a signed char would make bytes from 0x80 up negative and send them
        // into this branch; as it is, UTF-8 text passes through unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string dumpLine(bool withDraws) {
  std::string text;
  Out o(text);
  o.open('{');
  o.key("frame").num(static_cast<long long>(headless::framesPresented()));
  state(o);
  o.key("cap").num(static_cast<long long>(headless::frameCap()));
  tables(o);
  strings(o, "sounds", headless::takeSounds());
  strings(o, "opened", headless::takeOpened());
  // Without draws the key is absent, not an empty list.
  if (withDraws) draws(o);
  o.close('}');
  return text;
}

// The reason goes in as it stands, so it must need no JSON escaping: 120 and "done" give
// {"end":{"frame":120,"reason":"done"}}.
std::string endLine(long frame, const char* reason) {
  return "{\"end\":{\"frame\":" + std::to_string(frame) + ",\"reason\":\"" + reason + "\"}}";
}
