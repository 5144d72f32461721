/*
 * Plays the game for a given number of passes on the headless platform under seeded random mouse
 * input, checking the state after each pass. RunSoak drives the loop: RandomMouse sets the input,
 * one frame is pumped, then the frame counter, the scene switch and, during a mission, the
 * positions are checked. The first problem ends the run and is kept as text in the report, beside
 * the counts gathered until then. An empty problem text means the pass was good.
 */
#include "driver/soak.h"

#include <cstdint>
#include <random>
#include <sstream>

#include "app/geometry.h"
#include "app/shell.h"
#include "mission/camera.h"
#include "mission/flow.h"
#include "mission/player.h"
#include "mission/pulses.h"
#include "platform/headless/headless.h"
#include "results/score.h"
#include "scenes/scene_controller.h"
#include "scenes/title.h"

namespace {

// The only scene switches the game may make, besides staying put.
bool AllowedSwitch(SceneId from, SceneId to) {
  if (from == to) return true;
  switch (from) {
    case SceneId::Logo: return to == SceneId::Title;
    case SceneId::Title: return to == SceneId::Select;
    case SceneId::Select: return to == SceneId::Mission;
    case SceneId::Mission: return to == SceneId::Result;
    case SceneId::Result: return to == SceneId::Title;
  }
  return false;
}

// Returns the first broken bound as text, or an empty string when all hold. Pulses are looked at
// only for difficulties 0 to 4, as the difficulty selects their rules.
std::string CheckMission() {
  std::ostringstream problem;
  const double px = GetPlayerPosX(), py = GetPlayerPosY();
  if (px < 0.0 || px > kFieldWidth || py < 0.0 || py > kFieldHeight) {
    problem << "player outside the field at (" << px << ", " << py << ")";
  } else if (GetCameraX() < 0 || GetCameraX() > kFieldWidth - kScreenWidth || GetCameraY() != 0) {
    problem << "camera at (" << GetCameraX() << ", " << GetCameraY() << ")";
  } else if (GetDifficulty() >= 0 && GetDifficulty() <= 4) {
    const PulseRules& rules = GetPulseRules(GetDifficulty());
    for (int i = 0; i < kPulseSlots; ++i) {
      PulseRecord p;
      GetPulses(p, i);
      if (!p.active) continue;
      // The centre must lie at least maxRadius right of kZoneWidth, so a pulse at full size still
      // does not reach into that strip.
      if (p.radius > rules.maxRadius || p.x < rules.maxRadius + kZoneWidth || p.x > kFieldWidth ||
          p.y < 0 || p.y > kFieldHeight) {
        problem << "pulse " << i << " at (" << p.x << ", " << p.y << ") radius " << p.radius;
        break;
      }
    }
  }
  return problem.str();
}

// Mouse input that a restless player might produce: presses held for a few passes, the cursor
// wandering inside and outside the window, now and then a jump straight onto a label.
class RandomMouse {
 public:
  explicit RandomMouse(uint32_t seed) : rng_(seed) {}

  void Next() {
    if (hold_ > 0) {
      --hold_;
    } else {
      buttons_ = Chance(0.35) ? Pick({1, 1, 1, 2, 4, 3, 7}) : 0;
      // The buttons last this pass and hold_ more: a draw of 3 keeps them for four passes. The
      // cursor is drawn separately, so it can move during a press.
      hold_ = Range(0, 12);
    }
    if (Chance(0.05)) {
      // Onto a difficulty label, where the selection listens.
      x_ = Range(280, 360);
      // Row 0 gives y from 16 to 29, row 4 from 400 to 413.
      y_ = 96 * Range(0, 4) + 15 + Range(1, 14);
    } else if (Chance(0.2)) {
      x_ = Range(-100, 740);
      y_ = Range(-100, 580);
    }
    headless::SetMouse(buttons_, x_, y_);
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  int Pick(std::initializer_list<int> values) {
    return *(values.begin() + Range(0, static_cast<int>(values.size()) - 1));
  }

  std::mt19937 rng_;
  int buttons_ = 0, hold_ = 0, x_ = 320, y_ = 240;
};

}  // namespace

SoakReport RunSoak(uint32_t seed, long passes) {
  SoakReport report;
  // The mask keeps the starting clock from being negative: seed 0x80000001 starts it at 1, while
  // the mouse still gets the whole seed.
  headless::Reset(static_cast<int>(seed & 0x7FFFFFFF));
  headless::SetRecording(false);
  // A title track of a minute, so the title's restart is exercised too.
  headless::SetSoundLength("data/bgm/title.mp3", 1800);
  RandomMouse mouse(seed);
  try {
    StartGame(false);
    SceneId scene = GetScene();
    for (; report.passes < passes; ++report.passes) {
      mouse.Next();
      const int frameBefore = GetFrameCount();
      const int titlePassesBefore = GetTitlePasses();
      PumpFrameAndWait();
      const SceneId now = GetScene();
      std::ostringstream problem;
      // Modulo 2^32, as the counter wraps.
      if (static_cast<uint32_t>(GetFrameCount()) != static_cast<uint32_t>(frameBefore) + 1u) {
        problem << "frame count went from " << frameBefore << " to " << GetFrameCount();
      } else if (!AllowedSwitch(scene, now)) {
        problem << "scene switched from " << static_cast<int>(scene) << " to "
                << static_cast<int>(now);
      } else if (scene == SceneId::Mission) {
        // Judged by the scene before the pass, so the pass that leaves a mission is checked and
        // the one that enters it is not.
        problem << CheckMission();
      }
      if (!problem.str().empty()) {
        // The break skips the increment, so passes counts only the good ones and is also the
        // failing pass's number, from 0.
        report.failure = "pass " + std::to_string(report.passes) + ": " + problem.str();
        break;
      }
      if (scene == SceneId::Title && now == SceneId::Title && titlePassesBefore > 0 &&
          GetTitlePasses() == 0) {
        ++report.titleRestarts;
      }
      // Counted on the switch, so a mission still under way when the passes run out is left out.
      if (scene == SceneId::Mission && now == SceneId::Result) {
        ++report.games;
        ++report.missionsByDifficulty[GetDifficulty()];
        if (GetMissionOutcome().cleared) ++report.clears;
      }
      scene = now;
    }
  } catch (const headless::ProcessEnded& ended) {
    report.failure = "pass " + std::to_string(report.passes) + ": the game ended with status " +
                     std::to_string(ended.status) + ": " + headless::LastMessageBox();
  }
  return report;
}
