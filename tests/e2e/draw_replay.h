// The runner's dumped draw lists drawn again through the real SDL platform, for the checks
// that hold its frames against what the real kit shows.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/platform.h"

// Pictures by file name, loaded as the game loads them: opaque ones whole, blended ones
// with their alpha. A name equal to `ownPath` is a path of its own, outside the folder.
class PictureSet {
 public:
  PictureSet(std::string folder, std::string ownPath = "")
      : folder_(std::move(folder)), ownPath_(std::move(ownPath)) {}
  PictureSet(const PictureSet&) = delete;
  PictureSet& operator=(const PictureSet&) = delete;
  ~PictureSet() {
    for (auto& [name, picture] : pictures_) destroyPicture(picture);
  }
  Picture* get(const std::string& name, bool keepAlpha) {
    Picture*& picture = pictures_[name];
    if (!picture) {
      picture = createPicture();
      const std::string path = !ownPath_.empty() && name == ownPath_ ? name : folder_ + "/" + name;
      if (!loadImage(picture, path.c_str(), true, keepAlpha))
        ADD_FAILURE() << "cannot load " << name;
    }
    return picture;
  }

 private:
  std::string folder_;
  std::string ownPath_;
  std::map<std::string, Picture*> pictures_;
};

inline float at(const nlohmann::json& draw, int i) { return draw[i].get<float>(); }

// One call in the form the runner writes it: the blend's alpha is already the tint's
// alpha times the call's, so it goes in as the tint with a call alpha of 1.
inline void replay(const nlohmann::json& d, PictureSet& pictures) {
  const std::string op = d[0];
  if (op == "opaque") {
    drawOpaque(pictures.get(d[1], false), at(d, 2), at(d, 3), at(d, 4), at(d, 5), d[6].get<int>(),
               d[7].get<int>(), false, false);
  } else if (op == "blend") {
    Picture* picture = pictures.get(d[1], true);
    setTint(picture, at(d, 10), at(d, 11), at(d, 12), at(d, 13));
    drawBlended(picture, at(d, 2), at(d, 3), at(d, 4), at(d, 5), at(d, 6), at(d, 7), at(d, 8),
                at(d, 9), 1.0f, 0.0f);
  } else if (op == "rect") {
    fillRect(nullptr, at(d, 1), at(d, 2), at(d, 3), at(d, 4), at(d, 5), at(d, 6), at(d, 7), at(d, 8));
  } else if (op == "line") {
    drawLine(nullptr, at(d, 1), at(d, 2), at(d, 3), at(d, 4), at(d, 5), at(d, 6), at(d, 7), at(d, 8));
  } else {
    ADD_FAILURE() << "unknown draw " << d.dump();
  }
}

// The draw list of every `dump draws` line of the runner's output, in order.
inline bool readFrames(const char* path, std::vector<nlohmann::json>& frames) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json dump = nlohmann::json::parse(line, nullptr, false);
    if (dump.is_discarded()) return false;
    if (dump.contains("draws")) frames.push_back(dump["draws"]);
  }
  return true;
}

// Runs the tests in a window of the field's size opened by the real platform, kept in
// `window` for them; 2 when none opens.
inline int runTestsInWindow(GameWindow*& window, const char* caption) {
  window = createGameWindow(false);
  if (!openWindow(window, 640, 480, caption)) {
    destroyGameWindow(window);
    return 2;
  }
  const int result = RUN_ALL_TESTS();
  destroyGameWindow(window);
  return result;
}
