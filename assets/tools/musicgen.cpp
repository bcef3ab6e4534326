// Renders one of the music's scores (music/score.h) into a 16-bit PCM mono WAV file, with
// the code the game renders it with at start-up, for the asset checks to hear.
//   musicgen SCORE OUT
#include <cstdio>
#include <string>
#include <vector>

#include "music/score.h"
#include "sourcetext.h"
#include "wavfile.h"

namespace {

constexpr int kRate = 22050;  // the game's mix

// A fault of the score as "file:line: what is wrong"; the score's own reader says "line N: ...".
[[noreturn]] void failWith(const std::string& path, const std::string& error) {
  if (error.starts_with("line ")) throw SourceError(path + ":" + error.substr(5));
  throw SourceError(path + ": " + error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: musicgen SCORE OUT\n");
    return 2;
  }
  return reportFailures([&] {
    std::string text;
    for (const std::string& line : readLines(argv[1])) text += line + "\n";
    Score score;
    std::string error;
    std::vector<float> samples;
    if (!readScore(text, score, error) || !renderScore(score, kRate, samples, error))
      failWith(argv[1], error);
    writeWav(argv[2], std::vector<double>(samples.begin(), samples.end()), kRate);
  });
}
