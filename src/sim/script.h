// The script of vexmarch-sim: one command a line, checked whole before anything runs.
#pragma once

#include <istream>
#include <string>
#include <vector>

enum class Op { Mouse, Press, Release, Frames, Quit, Set, ClearFleet, Dump, DumpDraws };

// A GameState field that a script may write, with the range of its type.
enum class Field {
  DescentFrames, NextFleetDy, NextFleetDx, FleetDx, FleetDy, FrameRate, Wave, Money, Lives,
  UiMode, PlaceType, PlaceX, PrevLeftDown, PrevRightDown, SelectedSlot, Research, SoundOn,
  TitlePrevLeftDown, OverPrevLeftDown, PrevSoundKeyDown
};

struct Command {
  Op op;
  int line;
  long long a = 0;  // mouse x, key code, frame count, research index or integer value
  long long b = 0;  // mouse y, integer value of research
  Field field = Field::Wave;
  float value = 0;  // the value of a float field
};

// False with a message ("script line 7: unknown command 'jump'") on the first bad line.
bool parseScript(std::istream& in, std::vector<Command>& commands, std::string& error);

// Writes a checked `set` into the game state.
void applySet(const Command& command);
