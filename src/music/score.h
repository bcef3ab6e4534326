// The game's music, written as text in music/*.txt and turned into sound when the game
// starts (the page downloads a few kilobytes of notes rather than a minute of samples).
// The asset checks render the same sources with the same code (assets/tools/musicgen).
//
// A score is lines of "key value..." words; a "#" that starts a word starts a comment
// (inside a word it is a sharp). First the piece:
//   tempo BPM            beats a minute
//   beats N              the piece's length in beats
//   loop yes|no          a loop wraps the notes still ringing at its end round to its
//                        start, so it repeats without a seam; a piece played once keeps
//                        its last notes' tails
//   level LUFS           loudness of the loudest 400 ms (loudness.h), as the effects
// "instrument NAME" starts an instrument; the keys after it shape its notes:
//   wave sine|square|triangle|saw|noise   (noise changes at the note's pitch)
//   duty FRACTION        the high part of a square wave
//   attack SECONDS       rise at the start of a note
//   decay SECONDS        time in which the note falls halfway to its sustain
//   sustain FRACTION     the level a held note settles at
//   release SECONDS      fade after the note's end
//   volume FRACTION      the instrument's share of the mix
//   lowpass HZ           a gentle filter that takes the edge off
//   vibrato HZ DEPTH     pitch wobble, DEPTH as a fraction of the pitch
//   drop FACTOR SECONDS  the note starts FACTOR times higher and falls to its pitch
// "part INSTRUMENT" starts a part played by that instrument from the piece's start;
// each "notes" line after it adds notes one after another: a name, sharp or flat and
// octave with its length in beats ("c4:1", "f#3:0.5", "bb2:2"), or a rest ("r:1").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/synth.h"

struct Instrument {
  std::string name;
  Waveform wave = Waveform::Square;
  double duty = 0.5;
  double attack = 0.005;
  double decay = 0;  // 0 holds the note at full level
  double sustain = 1;
  double release = 0.05;
  double volume = 0.5;
  double lowpass = 0;
  double vibratoRate = 0;
  double vibratoDepth = 0;
  double dropFactor = 1;
  double dropSeconds = 0;
};

struct Note {
  double beat = 0;    // where it starts
  double beats = 1;   // how long it is held
  double pitch = 0;   // Hz
};

struct Part {
  int instrument = 0;
  std::vector<Note> notes;
  double beats = 0;  // where its last note ends
};

struct Score {
  double tempo = 120;
  double beats = 0;
  bool loop = false;
  double level = -28;
  std::vector<Instrument> instruments;
  std::vector<Part> parts;
};

// Reads a score's text; on a fault returns false with "line N: what is wrong".
bool readScore(const std::string& text, Score& score, std::string& error);

// The score as samples from -1 to 1 at the rate, at its level. False with the reason when
// the level would take a peak past -1 dBFS.
bool renderScore(const Score& score, int rate, std::vector<float>& samples, std::string& error);
