/*
 * Opens the window, loads the catalogue, runs the title screen and takes it all down again. The
 * title loop alternates input and drawing; a click on the play area runs a whole game inside the
 * input step, and the loop resumes when that game returns.
 */
#include <string>

#include "kit/platform.h"
#include "screens/screens.h"

namespace {

struct TitlePicture {
  const char* path;
  float width;
  float height;
  int x;
  int y;
};

// Moon, title, exit and book, in drawing order.
constexpr std::array<TitlePicture, 4> kTitlePictures{{
    {.path = "pix\\moon.png", .width = 251, .height = 246, .x = 0, .y = 0},
    {.path = "pix\\title_vexmarch.png", .width = 377, .height = 296, .x = 263, .y = 0},
    {.path = "pix\\exit.png", .width = 162, .height = 165, .x = 0, .y = 315},
    {.path = "pix\\book.png", .width = 80, .height = 80, .x = 560, .y = 400},
}};

// The click areas are set apart from kTitlePictures, so moving a picture means changing its area
// here too.
constexpr float kPlayAreaBottom = 308;  // the play area is above, the exit area below
constexpr float kExitAreaRight = 164;
constexpr float kBookAreaLeft = 560;
constexpr float kBookAreaTop = 400;

void loadTitle() {
  for (size_t i = 0; i < kTitlePictures.size(); ++i) {
    game.titlePictures[i] = createPicture();
    loadImage(game.titlePictures[i], gamePath(kTitlePictures[i].path).c_str(), false, false);
  }
  // Counts the button as already held, so a press carried into this screen does nothing until it
  // is let go.
  game.titlePrevLeftDown = 1;
}

// Has no null test, so it must follow a loadTitle.
void releaseTitle() {
  for (Picture*& picture : game.titlePictures) {
    destroyPicture(picture);
    picture = nullptr;
  }
}

void drawTitle(GameWindow* window) {
  shownScreen = Screen::Title;
  beginFrame(window);
  for (size_t i = 0; i < kTitlePictures.size(); ++i) {
    const TitlePicture& t = kTitlePictures[i];
    drawOpaque(game.titlePictures[i], 0, 0, t.width, t.height, t.x, t.y, false, false);
  }
  presentFrame(window);
}

// False when the program is to end. Each area test reads the mouse afresh, so the
// instructions test after a game sees where the game-over click was made.
bool titleInput(GameWindow* window) {
  const bool left = isMouseDown(0);
  if (left && game.titlePrevLeftDown == 0) {
    // A click at (100, 320) ends the program; at (100, 200) it starts a game.
    if (mouseX() < kExitAreaRight && mouseY() > kPlayAreaBottom) return false;
    if (mouseY() < kPlayAreaBottom) {
      runGame(window);
      playMusic(MusicPiece::Title);
      game.titlePrevLeftDown = 1;
    }
    if (mouseX() > kBookAreaLeft && mouseY() > kBookAreaTop)
      openDocument(gamePath("docs\\instructions.html").c_str(), true);
  }
  // `left` was read before any game ran, so after one it is still true and a fresh press is
  // needed.
  game.titlePrevLeftDown = left;
  return true;
}

}  // namespace

bool startUp(const char* commandLine) {
  game.gameWindow = createGameWindow(std::string(commandLine) == "opengl");
  // If only the opening fails, the window object stays in game.gameWindow for shutDown to destroy.
  if (!game.gameWindow || !openWindow(game.gameWindow, kFieldWidth, kFieldHeight, "Vexmarch"))
    return false;
  setFrameCap(game.gameWindow, kNormalFrameRate);
  loadSounds();
  loadSprites();
  return true;
}

void runTitle(GameWindow* window) {
  loadTitle();
  playMusic(MusicPiece::Title);
  for (;;) {
    const bool quit = quitRequested(window);
    // Quit is tested first, so a click in the same pass cannot start a game.
    if (quit || !titleInput(window)) break;
    drawTitle(window);
  }
  releaseTitle();
}

void shutDown() {
  releaseSounds();
  releaseSprites();
  if (game.gameWindow) destroyGameWindow(game.gameWindow);
  game.gameWindow = nullptr;
}
