// The kit without a window, a sound device or a clock: pictures and samples are
// decoded exactly as the SDL platform decodes them, drawing and playing are recorded,
// and input comes from headless::set*.
#include "headless/headless.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "decoders/loaders.h"
#include "kit/platform.h"
#include "system/system.h"

struct GameWindow {
  int cap = 0;
};

struct Picture {
  std::string file;  // empty until an image was loaded
  Image image;
  float tint[4] = {1, 1, 1, 1};
};

struct SoundSample {
  std::string file;  // empty until a sample was loaded
  std::vector<uint8_t> bytes;
};

namespace {

// Room for the busiest frame the rules allow, reserved once so that recording a
// frame never allocates. Sounds beyond the reserve are still kept, at the cost of growing
// the list.
constexpr size_t kDrawCapacity = 1 << 16;
constexpr size_t kRecordCapacity = 4096;

struct Record {
  Record() {
    current.reserve(kDrawCapacity);
    presented.reserve(kDrawCapacity);
    sounds.reserve(kRecordCapacity);
    opened.reserve(64);
    finishedGames.reserve(64);
  }
  std::vector<headless::Draw> current;
  std::vector<headless::Draw> presented;
  std::vector<std::string> sounds;
  std::vector<std::string> opened;
  std::vector<int> finishedGames;  // waves of the games the real game would record
  long frames = 0;
  int cap = 0;
  void (*hook)() = nullptr;
};

Record& record() {
  static Record r;
  return r;
}

struct Input {
  int mouseX = 0;
  int mouseY = 0;
  bool buttons[2] = {false, false};
  bool keys[64] = {};
  bool quit = false;
  bool quitSeen = false;  // the game has read the quit request
};

Input input;

GameWindow theWindow;

DisplayChoice shownAs;

const char* nameOf(const Picture* picture) {
  return picture ? picture->file.c_str() : "";
}

void add(headless::DrawOp op, const Picture* picture, std::array<float, 8> v, float r, float g,
         float b, float a) {
  std::vector<headless::Draw>& draws = record().current;
  if (draws.size() < draws.capacity())
    draws.push_back({.op = op, .picture = nameOf(picture), .v = v, .r = r, .g = g, .b = b, .a = a});
}

std::string fileName(const char* path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

GameWindow* createGameWindow(bool) {
  record();
  return &theWindow;
}

bool openWindow(GameWindow*, int, int, const char*) { return true; }

void setFrameCap(GameWindow*, int framesPerSecond) { record().cap = framesPerSecond; }

void beginFrame(GameWindow*) { record().current.clear(); }

void presentFrame(GameWindow*) {
  Record& r = record();
  r.presented.swap(r.current);
  r.current.clear();
  ++r.frames;
  if (r.hook) r.hook();
}

bool quitRequested(GameWindow*) {
  input.quitSeen = input.quitSeen || input.quit;
  return input.quit;
}

void destroyGameWindow(GameWindow*) {}

void openDocument(const char* path, bool) {
  std::string opened = path;
  const std::string& folder = gameFolder();
  if (opened.starts_with(folder)) opened.erase(0, folder.size());
  // Named with "/" on every system, as the runner's lines are the same everywhere.
  std::replace(opened.begin(), opened.end(), '\\', '/');
  record().opened.push_back(opened);
}

Picture* createPicture() { return new Picture; }

bool loadImage(Picture* picture, const char* path, bool, bool keepAlpha) {
  picture->file.clear();
  if (!decodePngFile(path, picture->image)) return false;
  if (!keepAlpha) makeOpaque(picture->image);
  picture->file = fileName(path);
  return true;
}

void drawOpaque(Picture* picture, float sx1, float sy1, float sx2, float sy2, int dx, int dy,
                bool, bool) {
  add(headless::DrawOp::Opaque, picture,
      {sx1, sy1, sx2, sy2, static_cast<float>(dx), static_cast<float>(dy), 0, 0}, 1, 1, 1, 1);
}

void drawBlended(Picture* picture, float sx1, float sy1, float sx2, float sy2, float dx1,
                 float dy1, float dx2, float dy2, float alpha, float) {
  static constexpr float kNoTint[4] = {1, 1, 1, 1};
  const float* t = picture ? picture->tint : kNoTint;
  add(headless::DrawOp::Blend, picture, {sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2}, t[0], t[1],
      t[2], t[3] * alpha);
}

void setTint(Picture* picture, float r, float g, float b, float a) {
  if (!picture) return;
  const float values[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i) picture->tint[i] = std::clamp(values[i], 0.0f, 1.0f);
}

void fillRect(Picture* picture, float x1, float y1, float x2, float y2, float r, float g,
              float b, float a) {
  add(headless::DrawOp::Rect, picture, {x1, y1, x2, y2, 0, 0, 0, 0}, r, g, b, a);
}

void drawLine(Picture* picture, float x1, float y1, float x2, float y2, float r, float g,
              float b, float a) {
  add(headless::DrawOp::Line, picture, {x1, y1, x2, y2, 0, 0, 0, 0}, r, g, b, a);
}

void destroyPicture(Picture* picture) { delete picture; }

bool keyHeld(int keyCode) { return keyCode >= 0 && keyCode < 64 && input.keys[keyCode]; }

bool leftButtonHeld() { return input.buttons[0]; }

bool rightButtonHeld() { return input.buttons[1]; }

int cursorX() { return input.mouseX; }

int cursorY() { return input.mouseY; }

SoundSample* createSoundSample() { return new SoundSample; }

bool loadSample(SoundSample* sample, const char* path, int, bool, int) {
  sample->file.clear();
  Wave wave;
  if (!readWavFile(path, sample->bytes, wave)) return false;
  sample->file = fileName(path);
  return true;
}

void playSample(SoundSample* sample) {
  Record& r = record();
  if (sample && !sample->file.empty()) r.sounds.push_back(sample->file);
}

void destroySoundSample(SoundSample* sample) { delete sample; }

// Nothing is written: the runner and the tests never touch the player's record.
void recordFinishedGame(int wave) {
  Record& r = record();
  if (r.finishedGames.size() < r.finishedGames.capacity()) r.finishedGames.push_back(wave);
}

void showPlayState(PlayState, bool) {}

// Nothing is heard: the music belongs to the SDL kit, never to the runner's record.
void playMusic(MusicPiece) {}

void setAllSoundOn(bool) {}

// Nothing is shown, so the choice is only kept.
void setDisplayChoice(const DisplayChoice& choice) { shownAs = choice; }

DisplayChoice displayChoice() { return shownAs; }

// Nothing is shown, so nothing is said over it: the runner's frames are the game's alone.
void setStatusSource(void (*)(GameStatus&)) {}

namespace headless {

void setMouse(int x, int y) {
  input.mouseX = x;
  input.mouseY = y;
}

void setButton(int button, bool down) { input.buttons[button == 0 ? 0 : 1] = down; }

void setKey(int keyCode, bool down) {
  if (keyCode >= 0 && keyCode < 64) input.keys[keyCode] = down;
}

void setQuit(bool quit) { input.quit = quit; }

bool quitSeen() { return input.quitSeen; }

void resetInput() { input = Input(); }

int frameCap() { return record().cap; }

long framesPresented() { return record().frames; }

const std::vector<Draw>& currentDraws() { return record().current; }

const std::vector<Draw>& presentedDraws() { return record().presented; }

void clearDraws() { record().current.clear(); }

std::vector<std::string> takeSounds() {
  std::vector<std::string> taken(record().sounds);
  record().sounds.clear();
  return taken;
}

std::vector<std::string> takeOpened() {
  std::vector<std::string> taken(record().opened);
  record().opened.clear();
  return taken;
}

std::vector<int> takeFinishedGames() {
  std::vector<int> taken(record().finishedGames);
  record().finishedGames.clear();
  return taken;
}

void setFrameHook(void (*hook)()) { record().hook = hook; }

}  // namespace headless
