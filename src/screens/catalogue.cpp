/*
 * Ties each sprite and sound id to its file and fills the game's picture and sample slots from
 * those tables. The loaders walk a table by index and store into the slot of the same index, so a
 * row's position has to equal its id's value; compile-time checks hold the tables to that. The
 * release functions empty the same slots again.
 */
#include <string>

#include "kit/platform.h"
#include "screens/screens.h"

namespace {

struct SpriteFile {
  SpriteId id;
  const char* file;
};

// The array takes its size from the rows, so a forgotten row shows up as a wrong size in the check
// below. A new sprite needs its row at the position of its id.
constexpr auto kSpriteFiles = std::to_array<SpriteFile>({
    {.id = SpriteId::Invader1, .file = "invader1.png"},
    {.id = SpriteId::Invader1b, .file = "invader1b.png"},
    {.id = SpriteId::GunTower, .file = "guntower.png"},
    {.id = SpriteId::Life, .file = "life.png"},
    {.id = SpriteId::Damage, .file = "damage.png"},
    {.id = SpriteId::Reload, .file = "reload.png"},
    {.id = SpriteId::Sell, .file = "sell.png"},
    {.id = SpriteId::Mine, .file = "mine.png"},
    {.id = SpriteId::Drill, .file = "drill.png"},
    {.id = SpriteId::Tank, .file = "tank.png"},
    {.id = SpriteId::Launcher, .file = "launcher.png"},
    {.id = SpriteId::Range, .file = "range.png"},
    {.id = SpriteId::Radius, .file = "radius.png"},
    {.id = SpriteId::Freeze, .file = "freeze.png"},
    {.id = SpriteId::Power, .file = "power.png"},
    {.id = SpriteId::Time, .file = "time.png"},
    {.id = SpriteId::Invader2, .file = "invader2.png"},
    {.id = SpriteId::Invader2b, .file = "invader2b.png"},
    {.id = SpriteId::Triple, .file = "triple.png"},
    {.id = SpriteId::Gravity, .file = "gravity.png"},
    {.id = SpriteId::FreezeResearch, .file = "freezersch.png"},
    {.id = SpriteId::Pierce, .file = "pierce.png"},
    {.id = SpriteId::Truck, .file = "truck.png"},
    {.id = SpriteId::AcidUp, .file = "acidup.png"},
    {.id = SpriteId::Invader3, .file = "invader3.png"},
    {.id = SpriteId::Invader3b, .file = "invader3b.png"},
    {.id = SpriteId::Invader4, .file = "invader4.png"},
    {.id = SpriteId::Invader4b, .file = "invader4b.png"},
    {.id = SpriteId::Bunker, .file = "bunker.png"},
    {.id = SpriteId::Discharge, .file = "discharge.png"},
});
static_assert(kSpriteFiles.size() == kSprites, "a file per sprite");

struct SoundFile {
  SoundId id;
  const char* file;
};

// The same rule holds here: the row order is the order of the SoundId values, not a matter of
// taste.
constexpr auto kSoundFiles = std::to_array<SoundFile>({
    {.id = SoundId::Laser, .file = "laser.wav"},
    {.id = SoundId::Gun, .file = "gun.wav"},
    {.id = SoundId::Boom, .file = "boom.wav"},
    {.id = SoundId::Missile, .file = "missile.wav"},
    {.id = SoundId::MisBoom, .file = "misboom.wav"},
    {.id = SoundId::Select, .file = "select.wav"},
    {.id = SoundId::Cancel, .file = "cancel.wav"},
    {.id = SoundId::NoMoney, .file = "nomoney.wav"},
    {.id = SoundId::Mine, .file = "mine.wav"},
    {.id = SoundId::Land, .file = "land.wav"},
    {.id = SoundId::Place, .file = "place.wav"},
    {.id = SoundId::Sell, .file = "sell.wav"},
    {.id = SoundId::Upgrade, .file = "upgrade.wav"},
    {.id = SoundId::Power, .file = "power.wav"},
    {.id = SoundId::Acid, .file = "acid.wav"},
    {.id = SoundId::TruckShoot, .file = "truckshoot.wav"},
    {.id = SoundId::Research, .file = "research.wav"},
    {.id = SoundId::Save, .file = "save.wav"},
});
static_assert(kSoundFiles.size() == kSounds, "a file per sound");

// The size checks alone would let two swapped rows through. With Laser and Gun exchanged, row 0
// would hold an id of value 1, the comparison fails and the build stops, instead of one sound
// playing for the other.
constexpr bool rowsInIdOrder() {
  for (int i = 0; i < kSprites; ++i)
    if (static_cast<int>(kSpriteFiles[i].id) != i) return false;
  for (int i = 0; i < kSounds; ++i)
    if (static_cast<int>(kSoundFiles[i].id) != i) return false;
  return true;
}
static_assert(rowsInIdOrder(), "catalogue row i must be id i");

}  // namespace

// Each slot is overwritten without a look at what it held, so a second load needs releaseSounds
// first or the earlier samples are lost.
void loadSounds() {
  for (int i = 0; i < kSounds; ++i) {
    game.sounds[i] = createSoundSample();
    // The joined name and the full path are temporaries that last until this call returns; the
    // pointer passed is not valid after that.
    loadSample(game.sounds[i], gamePath((std::string("snd\\") + kSoundFiles[i].file).c_str()).c_str(),
               100, false, 1);
  }
  // Loading also switches the sound on, whatever it was before.
  game.soundOn = 1;
}

// Like loadSounds, this expects slots that hold nothing still in use.
void loadSprites() {
  for (int i = 0; i < kSprites; ++i) {
    game.sprites[i] = createPicture();
    loadImage(game.sprites[i], gamePath((std::string("pix\\") + kSpriteFiles[i].file).c_str()).c_str(),
              true, true);
  }
}

// The loop variable is a reference to the slot itself, so setting it to null clears the game's own
// pointer and a repeated call finds nothing left to destroy.
void releaseSounds() {
  for (SoundSample*& sample : game.sounds) {
    if (sample) destroySoundSample(sample);
    sample = nullptr;
  }
}

// Empty slots are skipped and used ones cleared, as in releaseSounds.
void releaseSprites() {
  for (Picture*& picture : game.sprites) {
    if (picture) destroyPicture(picture);
    picture = nullptr;
  }
}
