// The music's scores as the game reads and renders them at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "music/score.h"

namespace {

// Feeds small score texts to readScore() and checks the notes, beats or fault message that come
// out, then passes parsed scores on to renderScore() and measures the samples. Reading has to
// succeed before rendering makes sense, so the two are checked in that order. The rendering tests
// judge sound by peaks, lengths and means rather than by stored samples, which leaves room for
// small changes in the synthesis.
constexpr int kRate = 22050;

std::string withNotes(const std::string& notes, const std::string& piece = "tempo 120\n") {
  return piece + "instrument lead\nwave square\npart lead\nnotes " + notes + "\n";
}

TEST(Score, ReadsNotesAndRestsIntoPitchesAndBeats) {
  struct Case {
    const char* notes;
    std::vector<double> pitches;
    double beats;
  };
  // A rest adds its length to the beats but makes no note: the second case has three entries, two
  // pitches and 0.5 + 0.5 + 1 = 2 beats. Sharps and flats are both accepted, and text after '#' is
  // skipped.
  const Case cases[] = {
      {"a4:1", {440.0}, 1},
      {"c4:0.5 r:0.5 a#4:1", {261.626, 466.164}, 2},
      {"bb3:2 a0:1 c8:1", {233.082, 27.5, 4186.01}, 4},
      {"r:4 e5:1  # the answer", {659.255}, 5},
  };
  for (const Case& c : cases) {
    Score score;
    std::string error;
    ASSERT_TRUE(readScore(withNotes(c.notes), score, error)) << c.notes << ": " << error;
    ASSERT_EQ(score.parts.size(), 1u);
    const std::vector<Note>& notes = score.parts[0].notes;
    ASSERT_EQ(notes.size(), c.pitches.size()) << c.notes;
    for (size_t i = 0; i < notes.size(); ++i) EXPECT_NEAR(notes[i].pitch, c.pitches[i], 0.01) << c.notes;
    EXPECT_EQ(score.beats, c.beats) << c.notes;
  }
}

TEST(Score, AFaultNamesItsLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A fault in one line is reported at that line, while a missing part shows only when the text
  // ends and so carries the number of the last line.
  const Case cases[] = {
      {withNotes("h4:1"), "line 5: bad note 'h4'"},
      {withNotes("c4"), "line 5: note 'c4' has no ':' and length"},
      {withNotes("c9:1"), "line 5: bad note 'c9'"},
      {withNotes("c4:0"), "line 5: length of c4 0 is outside 0.0625..64"},
      {withNotes("c4:8", "beats 4\n"), "line 5: a part is longer than the piece's beats"},
      {"tempo 120\npart drums\n", "line 2: no instrument 'drums'"},
      {"tempo 120\ninstrument a\nwave organ\n", "line 3: unknown wave 'organ'"},
      {"tempo 120\ninstrument a\n", "line 2: no part"},
      {"loop maybe\n", "line 1: loop is yes or no"},
      {withNotes("c4:1\nwave sine"), "line 6: 'wave' in a part, where only notes go"},
  };
  for (const Case& c : cases) {
    Score score;
    std::string error;
    EXPECT_FALSE(readScore(c.text, score, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// EXPECT is used here because the ASSERT macros return without a value and so do not compile in a
// function that returns one.
std::vector<float> rendered(const std::string& text) {
  Score score;
  std::string error;
  std::vector<float> samples;
  EXPECT_TRUE(readScore(text, score, error)) << error;
  EXPECT_TRUE(renderScore(score, kRate, samples, error)) << error;
  return samples;
}

double loudestStretch(const std::vector<float>& samples, size_t from, size_t to) {
  double peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(double(samples[i])));
  return peak;
}

TEST(Score, ALoopCarriesItsLastNoteRoundToItsStartAndAPieceOnceKeepsItsTail) {
  const std::string tail = "instrument long\nwave triangle\nrelease 0.4\n";
  // Two beats at 120 a minute: a second; the note starts at the second beat and rings on.
  const std::vector<float> loop = rendered("tempo 120\nloop yes\n" + tail + "part long\nnotes r:1 a4:1\n");
  const std::vector<float> once = rendered("tempo 120\nloop no\n" + tail + "part long\nnotes r:1 a4:1\n");
  EXPECT_EQ(loop.size(), static_cast<size_t>(kRate));
  EXPECT_GE(once.size(), static_cast<size_t>(kRate * 1.39));
  const size_t tenth = kRate / 10;
  // The first beat is a rest, so whatever sounds in the first tenth of a second can only be the
  // release of the last note, carried past the end.
  EXPECT_GT(loudestStretch(loop, 0, tenth), 0.05) << "the tail wraps to the start";
  EXPECT_LT(loudestStretch(once, 0, tenth), 1e-6) << "a piece played once starts silent";
  EXPECT_LT(std::fabs(once.back()), 1e-3) << "and ends silent";
}

TEST(Score, TheLevelIsMetOrTheFaultSaysHowLoudItCanGo) {
  Score score;
  std::string error;
  std::vector<float> samples;
  // A hit that dies away in 10 ms, followed by four beats of rest, has a high peak for its
  // loudness, so raising it to the level asked for runs into the peak limit.
  ASSERT_TRUE(readScore("level -10\nloop no\ninstrument hit\nwave square\ndecay 0.01\nsustain 0\npart hit\n"
                        "notes c5:0.25 r:4\n",
                        score, error));
  EXPECT_FALSE(renderScore(score, kRate, samples, error));
  // Only the beginning of the message is compared, so further digits may follow the final -1 and
  // the exact limit stays open.
  EXPECT_TRUE(error.starts_with("level -10 takes the peak past -1 dBFS; at most -1")) << error;
  // Eight LU apart, the same piece's samples stand eight dB apart, on centre.
  const std::string piece = "tempo 120\ninstrument a\nwave square\npart a\nnotes a3:1 c4:1 e4:1 a4:1\n";
  const std::vector<float> quiet = rendered("level -34\n" + piece);
  const std::vector<float> loud = rendered("level -26\n" + piece);
  ASSERT_EQ(quiet.size(), loud.size());
  // Only the gain differs between the two renderings, so the ratio of their peaks must be
  // 10^(8/20), about 2.51.
  EXPECT_NEAR(20 * std::log10(loudestStretch(loud, 0, loud.size()) / loudestStretch(quiet, 0, quiet.size())),
              8.0, 0.01);
  double mean = 0;
  for (const float v : loud) mean += v;
  EXPECT_LT(std::fabs(mean / static_cast<double>(loud.size())), 1e-3);
}

}  // namespace
