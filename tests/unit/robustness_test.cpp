// Whole games whose course must not depend on what could be loaded. The same mouse script, pass for
// pass, runs once with every file and once with files missing: without the mission tracks (what a
// machine without sound hears: nothing, the title track playing on the silent driver) every pass
// shows and does exactly the same; without pictures the pictures are simply not drawn and every
// scene still begins and ends in the same pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/shell.h"
#include "platform/headless/headless.h"
#include "scenes/scene_controller.h"

namespace {

using headless::Call;

const std::vector<std::string> kMissionTracks = {
    "data/bgm/game_easy.mp3", "data/bgm/game_normal.mp3", "data/bgm/game_hard.mp3",
    "data/bgm/game_extra.mp3", "data/bgm/game_cantclear.mp3"};
const std::vector<std::string> kPictures = {"data/logo.png", "data/img/grid.png",
                                            "data/img/character.png", "data/img/crosshair.png"};

struct Trace {
  std::vector<int> scenes;  // the scene after each pass
  std::vector<uint64_t> drawings;  // a hash of what each pass drew, sounds left out
  int soundCalls = 0;
  bool frameCountFollowedPasses = true;
  std::string abortText;  // the box's text if the game ended itself
};

bool IsSound(Call c) {
  return c == Call::StartSound || c == Call::StopSound || c == Call::SoundVolume;
}

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ULL; }

uint64_t HashDrawings(const std::vector<headless::Record>& records, int* soundCalls) {
  uint64_t h = 1469598103934665603ULL;
  for (const headless::Record& r : records) {
    if (IsSound(r.call)) {
      ++*soundCalls;
      continue;
    }
    for (int64_t v : {static_cast<int64_t>(r.call), int64_t{r.x}, int64_t{r.y}, int64_t{r.x2},
                      int64_t{r.y2}, int64_t{r.radius}, int64_t{r.value}, int64_t{r.handle},
                      int64_t{r.color}, int64_t{r.flag}}) {
      h = Mix(h, static_cast<uint64_t>(v));
    }
    for (char c : r.text) h = Mix(h, static_cast<unsigned char>(c));
  }
  return h;
}

// A player who clicks now and then, mostly where the game listens (the labels, the field), held
// for a few passes; a function of the pass number alone, so every run gets the same input.
class ScriptedMouse {
 public:
  explicit ScriptedMouse(uint32_t seed) : rng_(seed) {}
  void Next() {
    if (hold_ > 0) {
      --hold_;
    } else {
      buttons_ = Range(0, 99) < 30 ? 1 : 0;
      hold_ = Range(1, 6);
      if (Range(0, 99) < 30) {
        x_ = Range(280, 360);
        y_ = 96 * Range(0, 4) + 15 + Range(1, 14);
      } else {
        x_ = Range(0, 639);
        y_ = Range(0, 479);
      }
    }
    headless::SetMouse(buttons_, x_, y_);
  }

 private:
  int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::mt19937 rng_;
  int hold_ = 0, buttons_ = 0, x_ = 0, y_ = 0;
};

constexpr int kPasses = 30000;  // some twenty minutes of play: several whole games
constexpr int kTitleTrackPresents = 2400;  // the title's music ends and starts again now and then

Trace RunScripted(const std::vector<std::string>& missing, uint32_t seed) {
  headless::Reset(1000);
  headless::SetSoundLength("data/bgm/title.mp3", kTitleTrackPresents);
  for (const std::string& path : missing) headless::FailLoad(path);
  Trace trace;
  try {
    StartGame(false);
    ScriptedMouse mouse(seed);
    for (int pass = 0; pass < kPasses; ++pass) {
      mouse.Next();
      if (!PumpFrameAndWait()) break;
      trace.scenes.push_back(static_cast<int>(GetScene()));
      trace.drawings.push_back(HashDrawings(headless::PassRecords(), &trace.soundCalls));
      if (GetFrameCount() != pass + 1) trace.frameCountFollowedPasses = false;
    }
  } catch (const headless::ProcessEnded&) {
    trace.abortText = headless::LastMessageBox();
  }
  return trace;
}

// The first pass in which the two runs differ in scene, or -1.
int FirstSceneDifference(const Trace& a, const Trace& b) {
  for (size_t i = 0; i < a.scenes.size() && i < b.scenes.size(); ++i) {
    if (a.scenes[i] != b.scenes[i]) return static_cast<int>(i);
  }
  return a.scenes.size() == b.scenes.size()
             ? -1
             : static_cast<int>(std::min(a.scenes.size(), b.scenes.size()));
}

int FirstDrawingDifference(const Trace& a, const Trace& b) {
  for (size_t i = 0; i < a.drawings.size() && i < b.drawings.size(); ++i) {
    if (a.drawings[i] != b.drawings[i]) return static_cast<int>(i);
  }
  return a.drawings.size() == b.drawings.size()
             ? -1
             : static_cast<int>(std::min(a.drawings.size(), b.drawings.size()));
}

int CountEntries(const Trace& t, SceneId scene) {
  int entries = 0;
  for (size_t i = 1; i < t.scenes.size(); ++i) {
    if (t.scenes[i] == static_cast<int>(scene) && t.scenes[i - 1] != static_cast<int>(scene))
      ++entries;
  }
  return entries;
}

struct MissingCase {
  const char* name;
  std::vector<std::string> missing;
  bool sameDrawings;  // only sounds are missing: every pass must draw the same
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingFilesTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingFilesTest, EveryPassRunsAsWithAllFiles) {
  const MissingCase& c = GetParam();
  for (uint32_t seed : {7u, 11u}) {
    SCOPED_TRACE(seed);
    const Trace full = RunScripted({}, seed);
    ASSERT_EQ(full.abortText, "");
    ASSERT_EQ(full.scenes.size(), static_cast<size_t>(kPasses));
    // The script must really play: whole games from the title through a mission and its result
    // back to the title, and the title's music ending on its own.
    ASSERT_GE(CountEntries(full, SceneId::Result), 2);
    ASSERT_GE(CountEntries(full, SceneId::Title), 3);
    ASSERT_GT(full.soundCalls, 0);
    EXPECT_TRUE(full.frameCountFollowedPasses);

    const Trace partial = RunScripted(c.missing, seed);
    EXPECT_EQ(partial.abortText, "");
    EXPECT_TRUE(partial.frameCountFollowedPasses);
    EXPECT_EQ(FirstSceneDifference(full, partial), -1);
    if (c.sameDrawings)
      EXPECT_EQ(FirstDrawingDifference(full, partial), -1);
    else
      EXPECT_NE(FirstDrawingDifference(full, partial), -1);  // the pictures were really gone
  }
}

INSTANTIATE_TEST_SUITE_P(Robustness, MissingFilesTest,
                         ::testing::Values(MissingCase{"NoMissionMusic", kMissionTracks, true},
                                           MissingCase{"NoEasyMusic", {kMissionTracks[0]}, true},
                                           MissingCase{"NoPictures", kPictures, false},
                                           MissingCase{"NoGrid", {"data/img/grid.png"}, false}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
