#include "driver/agreement.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/shell.h"
#include "driver/replay.h"
#include "input/mouse.h"
#include "mission/camera.h"
#include "mission/flow.h"
#include "mission/judge.h"
#include "mission/player.h"
#include "mission/pulses.h"
#include "platform/headless/headless.h"
#include "results/score.h"
#include "scenes/scene_controller.h"
#include "share/record.h"

namespace {

constexpr int kLeft = 1;

// The program's own generator (splitmix64): the standard library's distributions differ between
// the targets' libraries, so none is used.
struct Generator {
  uint64_t state;
  uint32_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  }
  int Range(int lo, int hi) {  // lo..hi, both included
    return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1));
  }
};

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

// The player and camera steps of a play pass, as the mission runs them, without pulses or judge.
void WalkPass(int buttons, int x, int y) {
  headless::SetMouse(buttons, x, y);
  UpdateMouse();
  UpdateCursor();
  UpdatePlayer();
  UpdateCamera();
}

// --- Generated recordings ------------------------------------------------------------------------

// A player clicking its way through missions: mostly short steps towards the zone it is heading
// for, dodging the pulses it sees; now and then a long walk anywhere in the picture or far beyond
// it, to the cursor's reach. Most missions end caught after a few hundred passes (the stored
// recordings in tests/data hold the clears).
struct Bot {
  Generator& random;
  int difficulty = 0;
  int buttons = 0;
  int x = 320;
  int y = 240;
  int wait = 0;

  void Mission() {
    buttons = 0;
    if (GetCountdown() > 0 || IsMissionOver()) return;
    if (wait > 0) {
      --wait;
      return;
    }
    buttons = kLeft;
    const int direction = IsTurnedAround() ? -1 : 1;
    const int screenX = GetPlayerX() - GetCameraX();
    const int kind = random.Range(0, 99);
    if (kind < 90) {
      // Towards the zone, choosing among a few aims one whose walk stays clear of the pulses
      // standing now (their full size), the first aim when none does; looked at again soon.
      wait = random.Range(1, 3);
      for (int tries = 0; tries < 16; ++tries) {
        const int tx = screenX + direction * random.Range(20, 330);
        const int ty = random.Range(0, 479);
        if (tries == 0 || ClearWalk(tx + GetCameraX(), ty)) {
          x = tx;
          y = ty;
        }
        if (ClearWalk(tx + GetCameraX(), ty)) break;
      }
      return;
    }
    // Now and then a long walk anywhere.
    wait = random.Range(0, 2) == 0 ? random.Range(40, 150) : random.Range(2, 40);
    if (kind < 94) {
      x = random.Range(0, 639);
      y = random.Range(0, 479);
    } else if (kind < 97) {
      x = direction * random.Range(1000, kCursorReach);
      y = random.Range(-kCursorReach, kCursorReach);
    } else {
      x = random.Range(-300, 940);
      y = random.Range(-300, 780);
    }
  }

  // True when a straight walk to the field point (fx, fy), pass by pass until a while after the
  // next click, keeps out of every pulse as it will have grown by then.
  bool ClearWalk(int fx, int fy) const {
    const PulseRules& rules = GetPulseRules(difficulty);
    const double px = GetPlayerPosX(), py = GetPlayerPosY();
    const double dx = fx - px, dy = fy - py;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 10) return false;
    for (int k = 1; k <= wait + 4; ++k) {
      const double along = std::min(10.0 * k, length);
      const double wx = px + dx * along / length, wy = py + dy * along / length;
      for (int i = 0; i < kPulseSlots; ++i) {
        PulseRecord pulse;
        GetPulses(pulse, i);
        const int radius = pulse.radius + rules.growthStep * k;
        if (!pulse.active || radius < -2 * rules.growthStep || radius > rules.maxRadius) continue;
        const double ox = wx - pulse.x, oy = wy - pulse.y;
        const double keep = std::max(radius, 0) + 15.0;
        if (ox * ox + oy * oy < keep * keep) return false;
      }
    }
    return true;
  }

  // The mouse for the next pass, from what the last one left on screen.
  void Decide() {
    switch (GetScene()) {
      case SceneId::Logo: buttons = kLeft; break;  // held: skips the logo
      case SceneId::Title:
      case SceneId::Result:
        buttons = buttons ? 0 : kLeft;
        x = random.Range(0, 639);
        y = random.Range(0, 479);
        break;
      case SceneId::Select:
        buttons = buttons ? 0 : kLeft;
        x = 320;
        y = 96 * difficulty + 17 + random.Range(0, 10);  // on the difficulty's label
        break;
      case SceneId::Mission: Mission(); break;
    }
  }
};

// Plays `missions` missions from a fresh start, difficulty after difficulty from `firstDifficulty`,
// keeping every pass's mouse as a recording. The live run's checksum goes to `checksum`.
Replay MakeRecording(Generator& random, int firstDifficulty, int missions, uint64_t* checksum) {
  constexpr long kMaxPasses = 30000L * 8;
  Replay replay;
  replay.clockStart = static_cast<int>(random.Next() & 0x7fffffff);
  headless::Reset(replay.clockStart);
  headless::SetRecording(false);
  Bot bot{random};
  bot.difficulty = firstDifficulty;
  int done = 0;
  int after = 0;  // passes played since the last mission's result showed
  SceneId scene = SceneId::Logo;
  try {
    StartGame(false);
    for (long pass = 0; pass < kMaxPasses && after < 20; ++pass) {
      bot.Decide();
      headless::SetMouse(bot.buttons, bot.x, bot.y);
      AppendPass(replay, bot.buttons, bot.x, bot.y);
      if (!PumpFrameAndWait()) break;
      const SceneId now = GetScene();
      if (scene == SceneId::Mission && now == SceneId::Result) {
        ++done;
        bot.difficulty = (bot.difficulty + 1) % 5;
      }
      scene = now;
      if (done == missions) ++after;
    }
  } catch (const headless::ProcessEnded&) {
  }
  *checksum = headless::RunChecksum();
  return replay;
}

}  // namespace

void AgreementHash::Add(uint64_t v) {
  // Each step a bijection of the state, so no single difference is ever lost.
  value = (value ^ v) * 0x9e3779b97f4a7c15ull;
  value ^= value >> 32;
}

void AgreementHash::AddDouble(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  Add(bits);
}

std::string AgreementWalks(const char* name, int preX, int preY, int prewalk) {
  if (prewalk == 1) return "walks: a walk there takes 0 or at least 2 passes\n";
  headless::Reset(0);
  headless::SetRecording(false);
  AgreementHash path, steps;
  long long passes = 0;
  int unstopped = 0;
  for (int cy = 0; cy < kScreenHeight; ++cy) {
    for (int cx = 0; cx < kScreenWidth; ++cx) {
      ResetPlayer();
      ResetCamera();
      ResetMouse();
      // At least two passes of walking there, so the button is up again for the click.
      for (int i = 0; i < prewalk; ++i) WalkPass(i == 0 ? kLeft : 0, preX, preY);
      int pass = 0;
      do {
        WalkPass(pass == 0 ? kLeft : 0, cx, cy);
        ++pass;
        path.AddInt(GetPlayerX());
        path.AddInt(GetPlayerY());
        steps.AddDouble(GetPlayerPosX());
        steps.AddDouble(GetPlayerPosY());
      } while (IsPlayerMoving() && pass < kAgreementWalkPasses);
      passes += pass;
      if (IsPlayerMoving()) ++unstopped;
      path.AddInt(pass);
      steps.AddInt(pass);
    }
  }
  char line[256];
  std::snprintf(line, sizeof line,
                "walks %s: %d clicks, %lld passes, %d unstopped, path %s, steps %s\n", name,
                kScreenWidth * kScreenHeight, passes, unstopped, Hex(path.value).c_str(),
                Hex(steps.value).c_str());
  return line;
}

std::string AgreementRecordings(uint32_t seed, int count) {
  Generator random{seed};
  AgreementHash hash;
  int missions = 0, cleared = 0, watchedAlike = 0, liveAlike = 0;
  int byDifficulty[5] = {};
  long long passes = 0;
  for (int r = 0; r < count; ++r) {
    uint64_t live = 0;
    const Replay replay = MakeRecording(random, r % 5, 5, &live);
    std::vector<MissionRecord> records;
    SceneId scene = SceneId::Logo;
    const std::vector<uint64_t> sums = PlayReplay(replay, [&] {
      const SceneId now = GetScene();
      if (scene == SceneId::Mission && now == SceneId::Result) {
        const MissionOutcome& outcome = GetMissionOutcome();
        hash.AddInt(outcome.cleared);
        hash.AddInt(outcome.clearSeconds);
        hash.AddInt(outcome.moves);
        hash.AddInt(outcome.score);
        hash.AddInt(outcome.rankIndex);
        ++missions;
        cleared += outcome.cleared ? 1 : 0;
        if (IsMissionRecordComplete()) records.push_back(GetMissionRecord());
      }
      scene = now;
    });
    for (uint64_t sum : sums) hash.Add(sum);
    const uint64_t checksum = headless::RunChecksum();
    hash.Add(checksum);
    liveAlike += checksum == live ? 1 : 0;
    passes += static_cast<long long>(sums.size());
    // Each mission watched again from its record alone, as a shared run is.
    for (const MissionRecord& record : records) {
      byDifficulty[record.difficulty] += 1;
      hash.AddInt(record.difficulty);
      hash.Add(record.randomState);
      hash.AddInt(record.passes);
      for (const MissionClick& click : record.clicks) {
        hash.AddInt(click.pass);
        hash.AddInt(click.x);
        hash.AddInt(click.y);
      }
      const WatchedRun watched = WatchRecord(record);
      if (watched.reachedResult && watched.recorded == record) ++watchedAlike;
      hash.AddInt(watched.moves);
      hash.AddInt(watched.seconds);
    }
  }
  char line[320];
  std::snprintf(line, sizeof line,
                "recordings %d from %" PRIu32
                ": %lld passes, %d replayed as played, %d missions "
                "(%d %d %d %d %d by difficulty), %d cleared, %d watched as recorded, replays %s\n",
                count, seed, passes, liveAlike, missions, byDifficulty[0], byDifficulty[1],
                byDifficulty[2], byDifficulty[3], byDifficulty[4], cleared, watchedAlike,
                Hex(hash.value).c_str());
  return line;
}

std::string AgreementReport() {
  std::string report = "pulsewake-agree 1\n";
  report += AgreementWalks("from the start", 0, 0, 0);
  report += AgreementWalks("after 3 passes to (333, 77)", 333, 77, 3);
  report += AgreementWalks("after 2 passes to (21, 469)", 21, 469, 2);
  report += AgreementWalks("after 5 passes to (250, 0)", 250, 0, 5);
  report += AgreementWalks("after 36 passes to (600, 300)", 600, 300, 36);
  report += AgreementRecordings(20261217, 60);
  return report;
}
