// What the SDL files share of the sound: the frame that merges a sample's starts, and
// the music that the player turns on and off with M.
#pragma once

// Called as each frame is shown: a sample started several times in one frame plays once.
void nextSoundFrame();

// The frame cap (0: none): the starts of frames that one buffer of the device takes
// sound a frame apart.
void setSoundFrameRate(int framesPerSecond);

// The player's choice of music; the effects stay as the game has them. setMusicOn sets
// the remembered choice, turnMusic is the player's M.
void setMusicOn(bool on);
void turnMusic();
bool musicOn();
