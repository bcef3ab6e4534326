// The kit: window, frame cap, pictures, input, sound samples, paths and documents.
// Two implementations offer exactly these operations: the SDL one (sdl/) for
// the real game and the headless one (headless/) for vexmarch-sim and the
// tests. Only the ground's adapters, the screens and the entry points call them. No operation reports an error to the game: failures are
// written to standard error once and the object stays empty or silent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct GameWindow;
struct Picture;
struct SoundSample;

// Window and frame.
GameWindow* createGameWindow(bool useOpenGL);
// In a window or full screen as the display choice says.
bool openWindow(GameWindow* window, int width, int height, const char* caption);
void setFrameCap(GameWindow* window, int framesPerSecond);  // 0 removes the cap
// A frame starts cleared to black, in field pixels.
void beginFrame(GameWindow* window);
// Shows the frame, handles pending window events and waits out the cap, then blocks
// while the window lacks the input focus.
void presentFrame(GameWindow* window);
bool quitRequested(GameWindow* window);
void destroyGameWindow(GameWindow* window);

// Paths and documents. The game writes "\" between folder and file; gamePath turns
// that into the system's separator and prefixes the game's data folder (beside the
// program, or where it is installed).
std::string gamePath(const char* relative);
void openDocument(const char* path, bool maximised);

// Pictures.
Picture* createPicture();
bool loadImage(Picture* picture, const char* path, bool fullColour, bool keepAlpha);
void drawOpaque(Picture* picture, float sx1, float sy1, float sx2, float sy2, int dx, int dy,
                bool flipX, bool flipY);
void drawBlended(Picture* picture, float sx1, float sy1, float sx2, float sy2, float dx1,
                 float dy1, float dx2, float dy2, float alpha, float angle);
void setTint(Picture* picture, float r, float g, float b, float a);
void fillRect(Picture* picture, float x1, float y1, float x2, float y2, float r, float g,
              float b, float a);
void drawLine(Picture* picture, float x1, float y1, float x2, float y2, float r, float g,
              float b, float a);
void destroyPicture(Picture* picture);

// Input as the devices stood at the last frame boundary (start-up or the last
// presentFrame): it does not change while a frame runs. A button or key pressed and let
// go again between two boundaries reads as held for the one frame.
bool keyHeld(int keyCode);
bool leftButtonHeld();
bool rightButtonHeld();
int cursorX();  // in field pixels; beyond the window or on its borders outside 0..639
int cursorY();

// Sound samples. The sound device opens with the first sample; without one every
// sample stays silent.
SoundSample* createSoundSample();
bool loadSample(SoundSample* sample, const char* path, int volume, bool loop, int voices);
void playSample(SoundSample* sample);
void destroySoundSample(SoundSample* sample);

// Beyond the kit: the real game adds each finished game to the player's record of best
// waves (see best_waves.h); the headless platform writes nothing.
void recordFinishedGame(int wave);
// Called just before a finished game goes to the record, and once it went there (on the
// desktop from the record's own thread), in the kit's desktop or page form: a browser
// page first takes the copy of the record its other tabs stored, holding it from them
// until the new one is kept in the browser's storage, then lists it again; on the desktop
// the record's lock file and the disk do all of that.
void bestWavesToBeWritten();
void bestWavesWritten();

// Beyond the kit: what the player's own controls beside the field say (a browser page's
// Pause and Sound buttons, which do something only in play). The game tells it every frame
// of play and when play ends; elsewhere there are no such controls.
enum class PlayState : uint8_t { Elsewhere, Playing, Paused };
void showPlayState(PlayState state, bool soundOn);

// Beyond the kit: music under the effects. The screens say which piece fits, and the
// game says when the player silenced everything (S); the SDL kit plays it unless the
// player turned the music off (M). The headless platform plays nothing.
enum class MusicPiece { Title, Play, GameOver };
void playMusic(MusicPiece piece);
void setAllSoundOn(bool on);

// Beyond the kit: how the 640 by 480 field is shown. The entry point sets the choice
// before openWindow; the player may switch full screen while playing (F11, Alt+Enter),
// and displayChoice tells what the choice is now. The headless platform keeps it and
// shows nothing.
constexpr int kMaxDisplayScale = 8;
struct DisplayChoice {
  int scale = 1;  // the window is scale times the field, 1 to kMaxDisplayScale
  bool fullscreen = false;
  bool classic = false;  // the bare frames, without the words and cues below
  bool music = true;  // remembered with the display; the player turns it with M
};
void setDisplayChoice(const DisplayChoice& choice);
DisplayChoice displayChoice();

// Beyond the kit: what the real game tells the player over the field in words and cues
// (the screen's state, figures, a banner for a new wave, a note for the sound, marks on
// the buttons). The entry point gives a source that fills the status from the game's
// state; the SDL kit reads it at every presented frame and draws on top of the frame,
// never into what the game drew and never answering a click. The headless platform
// keeps the source and never calls it.
enum class ShownScreen : uint8_t { Title, Play, Paused, GameOver };
enum class ButtonCue : uint8_t { Affordable, Unaffordable, Bought };
struct CuedButton {
  int16_t x = 0;  // the button's 32 by 32 box, in field pixels
  int16_t y = 0;
  ButtonCue cue = ButtonCue::Affordable;
  bool operator==(const CuedButton&) const = default;
};
constexpr int kMaxCuedButtons = 12;
struct GameStatus {
  ShownScreen screen = ShownScreen::Title;
  int waves = 0;  // waves reached, as the tally counts them
  int lives = 0;
  int money = 0;
  int moneyCap = 0;  // what the money bar holds
  bool placing = false;
  bool soundOn = false;
  int buttonCount = 0;
  std::array<CuedButton, kMaxCuedButtons> buttons{};
  bool operator==(const GameStatus&) const = default;
};
void setStatusSource(void (*fill)(GameStatus& status));
