// The game logic alone, on the headless platform with its records off: whole game cycles
// (logo once, then title, selection, a mission, the result, back to the title), driven by a
// scripted mouse. Prints the time of a pass against the floor of the same platform doing only
// clear + grid + present, and the heap allocations made after the first pass of each scene.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/shell.h"
#include "assets/assets.h"
#include "mission/flow.h"
#include "mission/judge.h"
#include "mission/player.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "results/score.h"
#include "results/screen.h"
#include "scenes/scene_controller.h"
#include "share/record.h"

namespace {

int64_t ThreadNs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// A player who goes through the whole game: waits out the logo, clicks the title, hovers down the
// labels and picks a difficulty (a different one each game), walks to the goal and back with a
// click every 15 passes, and clicks through the result.
class Script {
 public:
  void Next() {
    const SceneId scene = GetScene();
    if (scene != last_) {
      inScene_ = 0;
      last_ = scene;
      if (scene == SceneId::Select) difficulty_ = (difficulty_ + 1) % 5;
    }
    ++inScene_;
    int buttons = 0, x = 600, y = 470;
    switch (scene) {
      case SceneId::Logo: break;
      case SceneId::Title: buttons = inScene_ == 60 ? 1 : 0; break;
      case SceneId::Select: {
        // Over each label for a few passes, then a click on the chosen one.
        const int label = std::min(inScene_ / 4, difficulty_);
        x = 320;
        y = 96 * label + 22;
        buttons = inScene_ / 4 >= difficulty_ && inScene_ % 4 == 3 ? 1 : 0;
        break;
      }
      case SceneId::Mission: {
        y = 240 + (inScene_ / 15 % 3 - 1) * 60;
        x = IsTurnedAround() ? 20 : 620;
        buttons = inScene_ % 15 == 0 ? 1 : 0;
        break;
      }
      case SceneId::Result: buttons = inScene_ % 140 == 0 ? 1 : 0; break;
    }
    headless::SetMouse(buttons, x, y);
  }

 private:
  SceneId last_ = SceneId::Logo;
  int inScene_ = 0;
  int difficulty_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 200;
  headless::Reset(12345);
  headless::SetRecording(false);
  // A title track long enough never to end during the script.
  headless::SetSoundLength("data/bgm/title.mp3", 0);
  StartGame(false);
  alloc_count::StartAllocCounting();

  Script script;
  std::vector<double> passNs;
  passNs.reserve(4000000);
  double byScene[5] = {};
  long passesByScene[5] = {};
  uint64_t laterAllocations = 0, firstAllocations = 0;
  long clears = 0;
  bool firstOfScene = true;
  // Timed games first; then a few more with every allocation after a scene's first pass traced to
  // its caller (tracing is slow, so it stays out of the timing).
  for (int phase = 0; phase < 2; ++phase) {
    const int target = phase == 0 ? games : 5;
    int played = 0;
    while (played < target) {
      script.Next();
      if (phase == 1) alloc_count::SetTracing(!firstOfScene);
      const uint64_t a0 = alloc_count::Allocations();
      const SceneId scene = GetScene();
      const int64_t t0 = ThreadNs();
      PumpFrameAndWait();
      const double ns = static_cast<double>(ThreadNs() - t0);
      const uint64_t a = alloc_count::Allocations() - a0;
      const SceneId now = GetScene();
      if (phase == 0) {
        (firstOfScene ? firstAllocations : laterAllocations) += a;
        passNs.push_back(ns);
        byScene[static_cast<int>(scene)] += ns;
        ++passesByScene[static_cast<int>(scene)];
      }
      firstOfScene = now != scene;
      if (scene == SceneId::Mission && now == SceneId::Result) {
        ++played;
        if (phase == 0 && GetMissionOutcome().cleared) ++clears;
      }
    }
  }
  alloc_count::SetTracing(false);

  // The floor: the same platform, clear + grid + present, nothing else.
  double floorNs = 0;
  const int floorPasses = 200000;
  {
    const int64_t t0 = ThreadNs();
    for (int i = 0; i < floorPasses; ++i) {
      platform::PumpEvents();
      platform::SetDrawTargetBackBuffer();
      platform::ClearDrawTarget();
      platform::DrawPicture(0, 0, GetImageGrid(), true);
      platform::Present();
    }
    floorNs = static_cast<double>(ThreadNs() - t0) / floorPasses;
  }

  // What keeping the mission's record adds to a mission pass, timed alone over as many passes as
  // the missions above played: the move count compared each pass, a click kept every 15th, a new
  // record each mission (of about 1400 passes, as a clear on Easy).
  double recordNs = 0;
  {
    const long passes = passesByScene[static_cast<int>(SceneId::Mission)];
    volatile int sink = 0;
    const int64_t t0 = ThreadNs();
    int moves = GetMoveCount();
    for (long i = 0; i < passes; ++i) {
      if (i % 1400 == 0) StartMissionRecord(0, static_cast<uint32_t>(i));
      const int now = GetMoveCount() + (i % 15 == 0 ? 1 : 0);
      if (now != moves) RecordMissionClick(static_cast<int>(i % 1400), 320, 240);
      sink = sink + (now & 1);
      moves = GetMoveCount();
    }
    EndMissionRecord(1400);
    recordNs = static_cast<double>(ThreadNs() - t0) / static_cast<double>(std::max(1L, passes));
  }

  double total = 0;
  for (double v : passNs) total += v;
  const double mean = total / passNs.size();
  std::sort(passNs.begin(), passNs.end());
  const double p99 = passNs[passNs.size() * 99 / 100];
  const double maxNs = passNs.back();
  std::printf("| headless floor: clear + grid + present | %.2f µs | 1.00 | |\n", floorNs / 1e3);
  std::printf(
      "| **whole game cycle, mean pass** (%d games, %zu passes, %ld clears) | **%.2f µs** | %.1f | "
      "goal < 20 µs |\n",
      games, passNs.size(), clears, mean / 1e3, mean / floorNs);
  std::printf("| p99 pass / slowest pass | %.2f / %.2f µs | %.1f / %.1f | |\n", p99 / 1e3,
              maxNs / 1e3, p99 / floorNs, maxNs / floorNs);
  const char* names[5] = {"logo", "title", "selection", "mission", "result"};
  for (int i = 0; i < 5; ++i) {
    if (passesByScene[i] == 0) continue;
    const double m = byScene[i] / passesByScene[i];
    std::printf("| %s, mean pass (%ld passes) | %.2f µs | %.1f | |\n", names[i], passesByScene[i],
                m / 1e3, m / floorNs);
  }
  {
    const int m = static_cast<int>(SceneId::Mission);
    const double missionMean = passesByScene[m] ? byScene[m] / passesByScene[m] : 0;
    std::printf(
        "| keeping the mission's record, per mission pass | %.3f µs | %.3f | %.2f %% of a mission "
        "pass |\n",
        recordNs / 1e3, recordNs / floorNs, missionMean > 0 ? 100 * recordNs / missionMean : 0);
  }
  std::printf("ALLOC first-passes %llu later-passes %llu\n",
              static_cast<unsigned long long>(firstAllocations),
              static_cast<unsigned long long>(laterAllocations));
  for (const auto& site : alloc_count::TracedSites()) {
    std::printf("ALLOCSITE %llu %s\n", static_cast<unsigned long long>(site.count),
                site.name.c_str());
  }
  std::printf("RESULT logic mean_us %.3f later_allocs %llu\n", mean / 1e3,
              static_cast<unsigned long long>(laterAllocations));
  return 0;
}
