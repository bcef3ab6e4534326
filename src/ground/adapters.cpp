/*
 * Translates the game's typed requests into kit calls: sprite and sound ids become indexes into
 * the tables held in game, so those must be filled before anything is drawn or played.
 */
#include "ground/ground.h"
#include "kit/platform.h"

bool isKeyDown(KeyCode code) { return keyHeld(static_cast<int>(code)); }

bool isMouseDown(uint8_t button) { return button == 0 ? leftButtonHeld() : rightButtonHeld(); }

// Keeps the low 16 bits as a signed number, so 65535 reads as -1, left of the field.
float mouseX() { return static_cast<float>(static_cast<int16_t>(cursorX())); }

float mouseY() { return static_cast<float>(static_cast<int16_t>(cursorY())); }

bool isMouseIn(float x1, float y1, float x2, float y2) {
  const float x = mouseX();
  const float y = mouseY();
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

void drawSprite(SpriteId id, float x, float y) {
  drawBlended(game.sprites[static_cast<uint8_t>(id)], 0, 0, 16, 16, x, y, x + 32, y + 32, 1.0f, 0);
}

void drawSpriteAlpha(SpriteId id, float x, float y, float alpha) {
  drawSpriteTinted(id, x, y, {1, 1, 1, alpha});
}

void drawSpriteTinted(SpriteId id, float x, float y, const Colour& tint) {
  Picture* picture = game.sprites[static_cast<uint8_t>(id)];
  // The tint stays with the picture, so it must be set before drawSprite and put back to white
  // after.
  setTint(picture, tint.r, tint.g, tint.b, tint.a);
  drawSprite(id, x, y);
  setTint(picture, 1, 1, 1, 1);  // never leaks into later drawing
}

// Plain shapes go through the first sprite's picture; its image plays no part.
void drawBox(float x1, float y1, float x2, float y2, const Colour& c) {
  fillRect(game.sprites[0], x1, y1, x2, y2, c.r, c.g, c.b, c.a);
}

void drawSegment(float x1, float y1, float x2, float y2, const Colour& c) {
  drawLine(game.sprites[0], x1, y1, x2, y2, c.r, c.g, c.b, c.a);
}

void playSound(SoundId id) {
  if (game.soundOn == 1) playSample(game.sounds[static_cast<uint8_t>(id)]);
}

// S silences the music too.
void toggleSound() {
  // Flips only between 0 and 1; a 2 would become 255, and playSound would stay silent.
  game.soundOn = static_cast<uint8_t>(1 - game.soundOn);
  setAllSoundOn(game.soundOn == 1);
}
