// Whole missions, played headless from the first pass: a small pilot that dodges pulses clears
// Easy, a careless one is caught, and a recorded clear replays to the very same picture.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mission/camera.h"
#include "mission/flow.h"
#include "mission/flow_testing.h"
#include "mission/hud.h"
#include "mission/judge.h"
#include "mission/player.h"
#include "mission/pulses.h"
#include "results/score.h"
#include "results/screen.h"
#include "scenes/scene_controller.h"
#include "scenes/scene_controller_testing.h"
#include "support/game_test.h"
#include "driver/replay.h"
#include "app/geometry.h"

namespace {

using headless::Call;

const std::string kReplayPath = std::string(PULSEWAKE_SOURCE_DIR) + "/tests/data/easy_clear.replay";

struct Mouse {
  int buttons, x, y;
};

// The step a click aims, as the player sees it: 10 px toward the clicked point, from whole-pixel
// differences.
struct Course {
  double vx = 0, vy = 0;
  int tx = 0, ty = 0;
};

Course Aim(double px, double py, int tx, int ty) {
  const int dx = static_cast<int>(tx - px);
  const int dy = static_cast<int>(ty - py);
  const double a = std::atan2(dy, dx);
  return {10 * std::cos(a), 10 * std::sin(a), tx, ty};
}

// Steers the character by clicks only, one decision per pass from what the last pass left.
// Each candidate course (keep walking, one of 16 headings, stand) is followed ahead for a
// few frames against the pulses on the field, growing as pulses grow; the pilot picks the one
// that stays clear and gets furthest toward the zone it is heading for, and clicks only to change
// course. Pulses yet to appear are met by deciding afresh every pass.
class Pilot {
 public:
  Mouse Next() {
    if (pressed_) {  // a click needs the button up in between
      pressed_ = false;
      return {0, cursorX_, cursorY_};
    }
    const double px = GetPlayerPosX(), py = GetPlayerPosY();
    const int camX = GetCameraX(), camY = GetCameraY();
    const double goal = IsTurnedAround() ? -1.0 : 1.0;
    Snapshot();

    struct Option {
      Course course;
      bool click;
      int sx, sy;  // screen point to click
    };
    std::vector<Option> options;
    options.push_back({current_, false, 0, 0});
    for (int i = 0; i < 16; ++i) {
      const double a = i * std::acos(-1.0) / 8;
      int sx = static_cast<int>(px + 300 * std::cos(a)) - camX;
      int sy = static_cast<int>(py + 300 * std::sin(a)) - camY;
      sx = std::clamp(sx, 0, 639);
      sy = std::clamp(sy, 0, 479);
      const int tx = camX + sx, ty = camY + sy;
      if (static_cast<int>(tx - px) == 0 && static_cast<int>(ty - py) == 0) continue;
      options.push_back({Aim(px, py, tx, ty), true, sx, sy});
    }
    {
      const int sx = static_cast<int>(px) - camX, sy = static_cast<int>(py) - camY;
      options.push_back({Aim(px, py, camX + sx, camY + sy), true, sx, sy});  // stand
    }

    double best = -1e18;
    const Option* chosen = &options[0];
    for (const Option& o : options) {
      double endX = px, endY = py, clearance = 0;
      const int survived = Follow(px, py, o.course, &endX, &endY, &clearance);
      double score = survived * 1e6 + goal * endX - 0.2 * std::abs(endY - 240) +
                     std::min(clearance, 30.0) - (o.click ? 25 : 0);
      if (score > best) {
        best = score;
        chosen = &o;
      }
    }
    if (!chosen->click) return {0, cursorX_, cursorY_};
    current_ = chosen->course;
    pressed_ = true;
    cursorX_ = chosen->sx;
    cursorY_ = chosen->sy;
    ++clicks_;
    return {1, cursorX_, cursorY_};
  }
  int Clicks() const { return clicks_; }

 private:
  static constexpr int kHorizon = 16;
  static constexpr double kMargin = 4;

  void Snapshot() {
    pulses_.clear();
    for (int i = 0; i < kPulseSlots; ++i) {
      PulseRecord p;
      GetPulses(p, i);
      if (p.active) pulses_.push_back(p);
    }
  }
  // Frames the course stays out of every known pulse (kHorizon when it always does), where it
  // ends, and how close it came to a disc.
  int Follow(double px, double py, const Course& c, double* endX, double* endY,
             double* clearance) const {
    const PulseRules& rules = GetPulseRules(GetDifficulty());
    double x = px, y = py;
    double closest = 1e9;
    for (int f = 1; f <= kHorizon; ++f) {
      if (x <= c.tx - 5 || x >= c.tx + 5 || y <= c.ty - 5 || y >= c.ty + 5) {
        x += c.vx;
        y += c.vy;
      }
      x = std::clamp(x, 0.0, 5920.0);
      y = std::clamp(y, 0.0, 480.0);
      for (const PulseRecord& p : pulses_) {
        const int r = p.radius + f * rules.growthStep;
        if (r > rules.maxRadius) continue;  // gone by then
        const double d = std::hypot(p.x - std::trunc(x), p.y - std::trunc(y));
        // A warning ring is harmless now, but the disc it becomes is not far behind.
        const double reach = r >= 0 ? r + kMargin : rules.maxRadius + kMargin;
        if (r >= 0 && d <= reach) {
          *endX = x;
          *endY = y;
          *clearance = 0;
          return f - 1;
        }
        closest = std::min(closest, d - reach);
      }
    }
    *endX = x;
    *endY = y;
    *clearance = closest;
    return kHorizon;
  }

  std::vector<PulseRecord> pulses_;
  Course current_{0, 0, 40, 240};
  bool pressed_ = false;
  int cursorX_ = 320, cursorY_ = 240;
  int clicks_ = 0;
};

int RankFor(int score) {
  // Lower bounds of "E" .. "SS".
  const int floors[] = {200, 400, 600, 700, 800, 900, 920};
  int rank = 0;
  while (rank < 7 && score >= floors[rank]) ++rank;
  return rank;
}

class MissionRunTest : public test::GameTest {
 protected:
  // Every pass goes through here, so the run can be written out as a replay.
  void Step(int buttons, int x, int y) {
    AppendPass(recording_, buttons, x, y);
    Pass(buttons, x, y);
    checksums_.push_back(headless::PassChecksum());
  }
  // From the first pass: skip the logo, click through the title, pick a difficulty.
  void StartAndChoose(int clock, int difficulty) {
    headless::Reset(clock);
    recording_ = Replay{};
    recording_.clockStart = clock;
    checksums_.clear();
    Start();
    Step(test::kLeft, 320, 240);  // a held button skips the logo
    Step(0, 320, 240);
    Step(test::kLeft, 320, 240);  // the title: anywhere
    Step(0, 320, 240);
    ASSERT_EQ(GetScene(), SceneId::Select);
    const int y = 96 * difficulty + 22;  // inside the upper part of the label
    Step(0, 320, y);
    Step(test::kLeft, 320, y);
    Step(0, 320, y);
    ASSERT_EQ(GetScene(), SceneId::Mission);
    ASSERT_EQ(GetDifficulty(), difficulty);
  }
  void Countdown() {
    for (int i = 0; i < 88; ++i) Step(0, 320, 240);  // the selection's pass was the first
    ASSERT_EQ(GetCountdown(), 0);
  }
  // Plays until the judge ends the mission; returns the play frames it took.
  int Play(Pilot& pilot, int limit) {
    for (int frame = 0; frame < limit; ++frame) {
      const Mouse m = pilot.Next();
      Step(m.buttons, m.x, m.y);
      if (IsMissionOver()) return frame + 1;
    }
    return -1;
  }

  Replay recording_;
  std::vector<uint64_t> checksums_;
};

TEST_F(MissionRunTest, ThePilotClearsEasyThereAndBackAndTheResultFollowsTheRules) {
  for (int clock : {1000, 4242, 987654}) {
    SCOPED_TRACE(clock);
    StartAndChoose(clock, 0);
    Countdown();
    Pilot pilot;
    bool turned = false, everCaughtSight = false;
    int frames = 0;
    for (; frames < 3000 && !IsMissionOver(); ++frames) {
      const Mouse m = pilot.Next();
      Step(m.buttons, m.x, m.y);
      turned = turned || GetPlayerX() >= 5840;
      everCaughtSight = everCaughtSight || !test::Records(Call::Circle).empty();
    }
    ASSERT_TRUE(IsMissionOver()) << "still playing after " << frames << " frames";
    EXPECT_TRUE(everCaughtSight);  // there were pulses to dodge
    EXPECT_TRUE(turned);
    EXPECT_TRUE(IsTurnedAround());
    EXPECT_LE(GetPlayerX(), 80);

    // The end frame: elapsedFrames is the play frame the judge was handed, and stays.
    const int elapsed = GetElapsedFrames();
    EXPECT_EQ(elapsed, frames);
    const MissionOutcome& outcome = GetMissionOutcome();
    ASSERT_EQ(outcome.cleared, 1);
    EXPECT_EQ(outcome.clearSeconds, elapsed / 30);
    EXPECT_EQ(outcome.moves, pilot.Clicks());
    EXPECT_EQ(outcome.moves, GetMoveCount());
    const int score = std::max(0, 1000 - pilot.Clicks() - elapsed / 30);
    EXPECT_EQ(outcome.score, score);
    EXPECT_EQ(outcome.rankIndex, RankFor(score));
    EXPECT_GT(score, 800);  // a walk of about 40 s with few clicks

    for (int k = 1; k <= 31; ++k) Step(0, 320, 240);
    EXPECT_EQ(GetScene(), SceneId::Result);
    EXPECT_EQ(GetElapsedFrames(), elapsed);
    for (int i = 0; i < 125; ++i) Step(0, 320, 240);
    EXPECT_TRUE(test::Drew("Cleared"));
    EXPECT_TRUE(test::Drew(std::to_string(elapsed / 30) + "sec"));
    EXPECT_TRUE(test::Drew(std::to_string(pilot.Clicks())));
    EXPECT_TRUE(test::Drew(std::to_string(score)));
    EXPECT_TRUE(test::Drew(GetRankLabel(RankFor(score))));
  }
}

// Play frames stop counting at their maximum (over two years of play) instead of wrapping, and the
// frame counter wraps meanwhile: a clear then keeps the longest time and scores nothing, never a
// negative time or a score above 1000, and its result is revealed as usual.
TEST_F(MissionRunTest, AClearAfterTheLongestCountablePlayScoresNothingAndIsRevealedAsUsual) {
  StartAndChoose(1000, 0);
  Countdown();
  SetFrameCountForTest(INT_MAX - 400);
  SetElapsedFramesForTest(INT_MAX - 300);
  Pilot pilot;
  int frames = 0;
  for (; frames < 3000 && !IsMissionOver(); ++frames) {
    const Mouse m = pilot.Next();
    Step(m.buttons, m.x, m.y);
    ASSERT_GE(GetHudTime(), 0.0f) << frames;
  }
  ASSERT_TRUE(IsMissionOver()) << "still playing after " << frames << " frames";
  ASSERT_GT(frames, 300);  // the count reached its maximum on the way
  EXPECT_EQ(GetElapsedFrames(), INT_MAX);
  EXPECT_LT(GetFrameCount(), 0);  // wrapped
  const MissionOutcome& outcome = GetMissionOutcome();
  ASSERT_EQ(outcome.cleared, 1);
  EXPECT_EQ(outcome.clearSeconds, INT_MAX / 30);
  EXPECT_EQ(outcome.moves, pilot.Clicks());
  EXPECT_EQ(outcome.score, 0);
  EXPECT_EQ(outcome.rankIndex, 0);

  for (int k = 1; k <= 31; ++k) Step(0, 320, 240);
  ASSERT_EQ(GetScene(), SceneId::Result);
  EXPECT_EQ(GetElapsedFrames(), INT_MAX);
  for (int i = 1; i <= 121; ++i) Step(0, 320, 240);
  EXPECT_EQ(GetRevealStep(), 3);
  Step(0, 320, 240);  // the result's 122nd frame shows the rank
  EXPECT_EQ(GetRevealStep(), 4);
  EXPECT_EQ(test::DrawnTexts().back(), "Left Click To Title.");
  EXPECT_TRUE(test::Drew("Cleared"));
  EXPECT_TRUE(test::Drew(std::to_string(INT_MAX / 30) + "sec"));
  EXPECT_TRUE(test::Drew(std::to_string(pilot.Clicks())));
  EXPECT_TRUE(test::Drew("0"));
  EXPECT_TRUE(test::Drew("F"));
}

TEST_F(MissionRunTest, WalkingIntoAPulseIsCaughtAndFadesOutToAFailedResult) {
  StartAndChoose(1000, 0);
  Countdown();
  // Heads for the newest pulse as soon as it shows and stands on its centre.
  int aimed = -1, clicks = 0, frames = 0;
  bool pressed = false;
  while (!IsMissionOver() && frames < 600) {
    int target = -1;
    PulseRecord p;
    for (int i = 0; i < kPulseSlots; ++i) {
      GetPulses(p, i);
      if (p.active && p.radius < 0) target = i;
    }
    Mouse m{0, 320, 240};
    if (!pressed && target >= 0 && target != aimed) {
      GetPulses(p, target);
      m = {test::kLeft, p.x - GetCameraX(), p.y - GetCameraY()};
      aimed = target;
      ++clicks;
    }
    pressed = m.buttons != 0;
    Step(m.buttons, m.x, m.y);
    ++frames;
  }
  ASSERT_TRUE(IsMissionOver());
  EXPECT_FALSE(IsTurnedAround());
  // Caught: inside a disc that has grown to radius 0 or more.
  bool inside = false;
  for (int i = 0; i < kPulseSlots; ++i) {
    PulseRecord p;
    GetPulses(p, i);
    const int dx = p.x - GetPlayerX(), dy = p.y - GetPlayerY();
    inside = inside || (p.active && p.radius >= 0 && dx * dx + dy * dy <= p.radius * p.radius);
  }
  EXPECT_TRUE(inside);
  const MissionOutcome& outcome = GetMissionOutcome();
  EXPECT_EQ(outcome.cleared, 0);
  EXPECT_EQ(outcome.score, 0);
  EXPECT_EQ(outcome.rankIndex, 0);
  EXPECT_GT(GetMoveCount(), 0);
  EXPECT_EQ(GetMoveCount(), clicks);

  // The end frame draws the black box at factor 0 and does not count the frame.
  const auto blends = test::Records(Call::Blend);
  ASSERT_GE(blends.size(), 2u);
  EXPECT_EQ(blends[blends.size() - 2].value, 0);
  EXPECT_EQ(test::Records(Call::Box).back().color, 0x000000u);
  const int elapsed = GetElapsedFrames();
  EXPECT_EQ(elapsed, frames);

  // Pulses and the HUD stand still under the fade.
  const auto circles = test::Records(Call::Circle);
  for (int k = 1; k <= 30; ++k) Step(0, 320, 240);
  auto frozen = test::Records(Call::Circle);
  ASSERT_EQ(frozen.size(), circles.size());
  for (size_t i = 0; i < circles.size(); ++i) EXPECT_EQ(frozen[i].radius, circles[i].radius);
  EXPECT_EQ(GetScene(), SceneId::Mission);
  Step(0, 320, 240);
  EXPECT_EQ(GetScene(), SceneId::Result);
  EXPECT_EQ(GetElapsedFrames(), elapsed);
  for (int i = 0; i < 125; ++i) Step(0, 320, 240);
  EXPECT_TRUE(test::Drew("Failed"));
  EXPECT_TRUE(test::Drew("F"));
}

TEST_F(MissionRunTest, ARecordingReplaysPassForPassToTheSamePicture) {
  StartAndChoose(31337, 0);
  Countdown();
  Pilot pilot;
  ASSERT_GT(Play(pilot, 3000), 0);
  for (int k = 0; k < 40; ++k) Step(0, 320, 240);
  const uint64_t run = headless::RunChecksum();
  const std::vector<uint64_t> live = checksums_;

  const std::string path = ::testing::TempDir() + "pulsewake_roundtrip.replay";
  recording_.hasChecksum = true;
  recording_.checksum = run;
  ASSERT_TRUE(SaveReplay(path, recording_));
  const Replay loaded = LoadReplay(path);
  ASSERT_EQ(loaded.error, "");
  EXPECT_EQ(loaded.clockStart, 31337);
  EXPECT_EQ(CountPasses(loaded), static_cast<int>(live.size()));
  EXPECT_LT(loaded.runs.size(), live.size() / 3);  // run-length encoded
  EXPECT_TRUE(loaded.hasChecksum);
  EXPECT_EQ(loaded.checksum, run);

  const std::vector<uint64_t> replayed = PlayReplay(loaded);
  ASSERT_EQ(replayed.size(), live.size());
  for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(replayed[i], live[i]) << "pass " << i;
  EXPECT_EQ(headless::RunChecksum(), run);
  EXPECT_EQ(GetScene(), SceneId::Result);

  // A different seed is a different run.
  Replay other = loaded;
  other.clockStart += 1;
  PlayReplay(other);
  EXPECT_NE(headless::RunChecksum(), run);
  std::remove(path.c_str());
}

TEST(ReplayFile, MalformedFilesAreRejectedWithTheLineThatIsWrong) {
  const std::string path = ::testing::TempDir() + "pulsewake_bad.replay";
  const std::pair<const char*, const char*> cases[] = {
      {"", "empty file"},
      {"pulsewake-replay 2\n", "not a replay"},
      {"pulsewake-replay 1\n", "no clock line"},
      {"pulsewake-replay 1\n3 0 1 1\n", "clock line must come before"},
      {"pulsewake-replay 1\nclock 5\n0 0 1 1\n", "bad pass line"},
      {"pulsewake-replay 1\nclock 5\n3 0 1\n", "bad pass line"},
      {"pulsewake-replay 1\nclock 5\n3 0 1 1 9\n", "bad pass line"},
      {"pulsewake-replay 1\nclock 5\nchecksum zz\n", "bad checksum"},
      {"pulsewake-replay 1\nclock 5\nchecksum 00000000000000ab\n1 0 0 0\n", "nothing may follow"},
  };
  for (auto [text, why] : cases) {
    {
      std::FILE* f = std::fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(text, f);
      std::fclose(f);
    }
    const Replay r = LoadReplay(path);
    EXPECT_NE(r.error.find(why), std::string::npos) << text << " gave: " << r.error;
  }
  EXPECT_NE(LoadReplay(path + ".missing").error, "");
  std::remove(path.c_str());
}

// A file is outside input: pass counts are checked, each and in all, before anything is sized or
// played by them.
TEST(ReplayFile, PassCountsBeyondTenHoursOrOutOfRangeAreRejected) {
  const std::string path = ::testing::TempDir() + "pulsewake_long.replay";
  const std::string head = "pulsewake-replay 1\nclock 5\n";
  const std::string tooLong = "more than 1080000 passes in all";
  const std::pair<std::string, std::string> cases[] = {
      {"2000000000 0 1 1\n2000000000 0 1 1\n", tooLong},  // together past 2^31
      {"2000000000 0 1 1\n", tooLong},
      {"1080001 0 1 1\n", tooLong},
      {"1080000 0 1 1\n1 1 1 1\n", tooLong},
      {"540000 0 1 1\n540000 1 1 1\n1 0 1 1\n", tooLong},
      {"99999999999 0 1 1\n", tooLong},
      {"99999999999999999999 0 1 1\n", "bad pass line"},  // beyond any integer
      {"-2000000000 0 1 1\n", "bad pass line"},
      {"0 0 1 1\n", "bad pass line"},
  };
  for (const auto& [passes, why] : cases) {
    {
      std::FILE* f = std::fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs((head + passes).c_str(), f);
      std::fclose(f);
    }
    const Replay r = LoadReplay(path);
    EXPECT_NE(r.error.find(why), std::string::npos) << passes << " gave: " << r.error;
  }
  // Exactly the limit is still a recording, in one run or in several.
  for (const char* passes : {"1080000 0 1 1\n", "540000 0 1 1\n540000 1 1 1\n"}) {
    {
      std::FILE* f = std::fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs((head + passes).c_str(), f);
      std::fclose(f);
    }
    const Replay r = LoadReplay(path);
    EXPECT_EQ(r.error, "") << passes;
    EXPECT_EQ(CountPasses(r), kMaxReplayPasses);
  }
  std::remove(path.c_str());
}

// Values no recording holds: a cursor beyond reach, a clock before 0, a checksum that is not the 16
// digits a recording writes. Each is the file's fault, so it is named with its line, never played
// and reported as a run that differs.
TEST(ReplayFile, HandMadeValuesNoRecordingHoldsAreRejectedWithTheirLine) {
  const std::string path = ::testing::TempDir() + "pulsewake_values.replay";
  // Into the mission: the title, the easiest difficulty and its countdown.
  const std::string mission =
      "pulsewake-replay 1\nclock 0\n1 1 320 240\n1 0 320 240\n1 1 320 240\n1 0 320 22\n"
      "1 1 320 22\n1 0 320 22\n88 0 320 240\n";
  struct Case {
    std::string text;
    int line;  // 0: no line number expected
    std::string why;
  };
  const std::string cursor = "cursor beyond 1000000 px in line ";
  const std::string checksum = "bad checksum line ";
  const Case cases[] = {
      // A click far right once the field has scrolled, then far left, then far up.
      {mission + "1 1 620 240\n40 0 620 240\n1 1 2147483647 240\n", 12,
       cursor + "\"1 1 2147483647 240\""},
      {mission + "1 1 -2147483648 240\n", 10, cursor + "\"1 1 -2147483648 240\""},
      {mission + "1 1 320 -2147483648\n", 10, cursor + "\"1 1 320 -2147483648\""},
      {mission + "1 0 1000001 240\n", 10, cursor},
      {mission + "1 0 -1000001 240\n", 10, cursor},
      {mission + "1 0 0 1000001\n", 10, cursor},
      {mission + "1 0 0 -1000001\n", 10, cursor},
      {"pulsewake-replay 1\nclock -1\n", 2, "negative clock in line \"clock -1\""},
      {"pulsewake-replay 1\nclock -2147483648\n1 0 0 0\n", 2, "negative clock"},
      {mission + "checksum -1\n", 10, checksum + "\"checksum -1\""},
      {mission + "checksum 0x12\n", 10, checksum + "\"checksum 0x12\""},
      {mission + "checksum 0x3f367472090d965\n", 10, checksum},  // 16 characters, 0x among them
      {mission + "checksum -3f367472090d965\n", 10, checksum},
      {mission + "checksum +3f367472090d965\n", 10, checksum},
      {mission + "checksum 3f367472090d965\n", 10, checksum},  // 15 digits
      {mission + "checksum 03f367472090d9650\n", 10, checksum},  // 17
      {mission + "checksum 0003f367472090d965\n", 10, checksum},  // 18: strtoull would take it
      {mission + "checksum ffffffffffffffffff\n", 10, checksum},  // 18 that saturate
      {mission + "checksum 03f367472090d96g\n", 10, checksum},
  };
  for (const Case& c : cases) {
    {
      std::FILE* f = std::fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(c.text.c_str(), f);
      std::fclose(f);
    }
    const Replay r = LoadReplay(path);
    const std::string where = path + ":" + std::to_string(c.line) + ": ";
    EXPECT_NE(r.error.find(where + c.why), std::string::npos) << c.text << "gave: " << r.error;
  }
  std::remove(path.c_str());
}

// The same far cursors made in code, where no loader stands in the way: the whole game plays them
// through to the end, the destination held at the reach in their direction.
TEST_F(MissionRunTest, FarCursorsNoFileMayHoldStillPlaySafely) {
  struct Case {
    std::vector<Mouse> tail;
    int wantX, wantY;  // the last destination, with the camera it was clicked on added for x
  };
  const Case cases[] = {
      {{{1, 620, 240}, {0, 620, 240}, {1, INT_MAX, 240}}, kCursorReach, 240},
      {{{1, INT_MIN, 240}}, -kCursorReach, 240},
      {{{1, 320, INT_MIN}}, 320, -kCursorReach},
  };
  for (const Case& c : cases) {
    StartAndChoose(0, 0);
    Countdown();
    int camera = 0;
    for (const Mouse& m : c.tail) {
      // The walk right in the first case lasts 40 passes, as in the hand-made file.
      const int passes = (m.buttons == 0) ? 40 : 1;
      for (int i = 0; i < passes; ++i) {
        camera = GetCameraX();
        Step(m.buttons, m.x, m.y);
      }
    }
    ASSERT_EQ(GetScene(), SceneId::Mission);
    EXPECT_EQ(GetTargetX(), camera + c.wantX);
    EXPECT_EQ(GetTargetY(), c.wantY);
    const std::vector<uint64_t> replayed = PlayReplay(recording_);
    EXPECT_EQ(replayed, checksums_);
    EXPECT_EQ(GetTargetX(), camera + c.wantX);
  }
}

// The bounds themselves, and a checksum in capitals, are still recordings, read to the digit.
TEST(ReplayFile, ValuesAtTheBoundsAreTakenExactly) {
  const std::string path = ::testing::TempDir() + "pulsewake_bounds.replay";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "pulsewake-replay 1\nclock 0\n1 0 1000000 -1000000\n2 1 -1000000 1000000\n"
        "checksum FEDCBA9876543210\n",
        f);
    std::fclose(f);
  }
  const Replay r = LoadReplay(path);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.clockStart, 0);
  ASSERT_EQ(r.runs.size(), 2u);
  EXPECT_EQ(r.runs[0].x, kMaxReplayCursor);
  EXPECT_EQ(r.runs[0].y, -kMaxReplayCursor);
  EXPECT_EQ(r.runs[1].passes, 2);
  EXPECT_EQ(r.runs[1].x, -kMaxReplayCursor);
  EXPECT_EQ(r.runs[1].y, kMaxReplayCursor);
  ASSERT_TRUE(r.hasChecksum);
  EXPECT_EQ(r.checksum, 0xFEDCBA9876543210ull);
  std::remove(path.c_str());
}

// A run recorded in code is split where a file's limit would be, so it never overflows.
TEST(ReplayFile, ARecordedRunIsSplitAtTheLimit) {
  Replay r;
  for (int i = 0; i < kMaxReplayPasses + 2; ++i) AppendPass(r, 0, 5, 5);
  ASSERT_EQ(r.runs.size(), 2u);
  EXPECT_EQ(r.runs[0].passes, kMaxReplayPasses);
  EXPECT_EQ(r.runs[1].passes, 2);
  EXPECT_EQ(CountPasses(r), kMaxReplayPasses + 2LL);
}

// The stored clear: logo, title, selection, an Easy mission dodged to the goal and back, the fade
// and the result screen. Its last line is the run checksum taken when it was recorded, so any
// change to what is drawn or played shows here. When the picture changes on purpose, record it
// again with
//   pulsewake_tests --gtest_also_run_disabled_tests --gtest_filter='*RecordEasyClear*'
// and check the new file in together with the change.
TEST_F(MissionRunTest, TheStoredEasyClearReplaysToTheSameOutcomeAndChecksum) {
  const Replay replay = LoadReplay(kReplayPath);
  ASSERT_EQ(replay.error, "");
  ASSERT_TRUE(replay.hasChecksum);
  const std::vector<uint64_t> passes = PlayReplay(replay);
  ASSERT_EQ(static_cast<int>(passes.size()), CountPasses(replay));
  EXPECT_EQ(GetScene(), SceneId::Result);
  const MissionOutcome& outcome = GetMissionOutcome();
  EXPECT_EQ(outcome.cleared, 1);
  EXPECT_EQ(outcome.score, std::max(0, 1000 - outcome.moves - outcome.clearSeconds));
  EXPECT_GT(outcome.moves, 0);
  EXPECT_EQ(outcome.rankIndex, RankFor(outcome.score));
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(headless::RunChecksum()));
  char want[32];
  std::snprintf(want, sizeof want, "%016llx", static_cast<unsigned long long>(replay.checksum));
  EXPECT_STREQ(hex, want) << "the run differs from the recording; re-record only if the change "
                             "to the picture or sound was meant";
}

// A recording that went through a Windows editor or checkout: every line ends in CR LF, a comment
// and a blank line among them. It is the same recording, and replays to the stored checksum.
TEST_F(MissionRunTest, TheStoredEasyClearWithWindowsLineEndingsIsTheSameRecording) {
  const Replay stored = LoadReplay(kReplayPath);
  ASSERT_EQ(stored.error, "");
  std::string text;
  {
    std::FILE* in = std::fopen(kReplayPath.c_str(), "r");
    ASSERT_NE(in, nullptr);
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
      if (c == '\n') text += '\r';
      text += static_cast<char>(c);
    }
    std::fclose(in);
  }
  const size_t secondLine = text.find('\n') + 1;
  text.insert(secondLine, "# edited on Windows\r\n\r\n");
  const std::string path = ::testing::TempDir() + "pulsewake_crlf.replay";
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs(text.c_str(), out);
    std::fclose(out);
  }
  const Replay crlf = LoadReplay(path);
  std::remove(path.c_str());
  ASSERT_EQ(crlf.error, "");
  EXPECT_EQ(crlf.clockStart, stored.clockStart);
  ASSERT_EQ(crlf.runs.size(), stored.runs.size());
  for (size_t i = 0; i < stored.runs.size(); ++i) {
    const ReplayRun& a = crlf.runs[i];
    const ReplayRun& b = stored.runs[i];
    ASSERT_TRUE(a.passes == b.passes && a.buttons == b.buttons && a.x == b.x && a.y == b.y)
        << "run " << i;
  }
  ASSERT_TRUE(crlf.hasChecksum);
  EXPECT_EQ(crlf.checksum, stored.checksum);
  const std::vector<uint64_t> passes = PlayReplay(crlf);
  EXPECT_EQ(static_cast<long long>(passes.size()), CountPasses(stored));
  EXPECT_EQ(headless::RunChecksum(), stored.checksum);
}

TEST_F(MissionRunTest, DISABLED_RecordEasyClear) {
  StartAndChoose(20240, 0);
  Countdown();
  Pilot pilot;
  ASSERT_GT(Play(pilot, 3000), 0);
  ASSERT_EQ(GetMissionOutcome().cleared, 1);
  for (int k = 0; k < 31 + 125; ++k) Step(0, 320, 240);  // the fade and the whole reveal
  ASSERT_EQ(GetScene(), SceneId::Result);
  recording_.hasChecksum = true;
  recording_.checksum = headless::RunChecksum();
  ASSERT_TRUE(SaveReplay(kReplayPath, recording_));
}

}  // namespace

namespace {

const std::string kCyclePath = std::string(PULSEWAKE_SOURCE_DIR) + "/tests/data/cycle.replay";

// Two whole games in one run, as a player plays them: the full logo, a while on the title, a
// hovered label, an Easy clear by the pilot, the whole reveal, back to the title; then CantClear,
// caught, everything shown at once, and back to the title again. Recorded once by
// DISABLED_RecordWholeCycle; the stored checksum pins every pass's picture and sound.
class WholeCycleTest : public MissionRunTest {
 protected:
  void Hold(int passes, int buttons, int x, int y) {
    for (int i = 0; i < passes; ++i) Step(buttons, x, y);
  }
  void ClickAt(int x, int y) {
    Step(test::kLeft, x, y);
    Step(0, x, y);
  }
  void Choose(int difficulty) {
    const int y = 96 * difficulty + 22;
    Hold(20, 0, 320, y);  // the label turns grey and sends its ring
    ClickAt(320, y);
    ASSERT_EQ(GetScene(), SceneId::Mission);
  }
  void RecordWholeCycle() {
    headless::Reset(777);
    recording_ = Replay{};
    recording_.clockStart = 777;
    checksums_.clear();
    Start();
    Hold(121, 0, 320, 240);  // the whole logo
    ASSERT_EQ(GetScene(), SceneId::Title);
    Hold(90, 0, 320, 240);
    ClickAt(320, 240);
    Choose(0);
    Hold(88, 0, 320, 240);
    Pilot pilot;
    ASSERT_GT(Play(pilot, 3000), 0);
    ASSERT_EQ(GetMissionOutcome().cleared, 1);
    Hold(31 + 125, 0, 320, 240);  // the fade and the whole reveal
    ClickAt(320, 240);
    ASSERT_EQ(GetScene(), SceneId::Title);

    Hold(30, 0, 320, 240);
    ClickAt(320, 240);
    Choose(4);
    Hold(88, 0, 320, 240);
    // Straight into the middle of the field, where CantClear's pulses are never far away.
    ClickAt(400, 240);
    for (int i = 0; i < 900 && !IsMissionOver(); ++i) Step(0, 400, 240);
    ASSERT_TRUE(IsMissionOver());
    ASSERT_EQ(GetMissionOutcome().cleared, 0);
    Hold(32, 0, 320, 240);
    ASSERT_EQ(GetScene(), SceneId::Result);
    ClickAt(320, 240);  // everything at once
    Hold(10, 0, 320, 240);
    ClickAt(320, 240);
    Hold(5, 0, 320, 240);
    ASSERT_EQ(GetScene(), SceneId::Title);
  }
};

TEST_F(WholeCycleTest, TheStoredWholeCycleReplaysToTheSamePictureAndEndsOnAFreshTitle) {
  const Replay replay = LoadReplay(kCyclePath);
  ASSERT_EQ(replay.error, "");
  ASSERT_TRUE(replay.hasChecksum);
  const std::vector<uint64_t> passes = PlayReplay(replay);
  ASSERT_EQ(static_cast<int>(passes.size()), CountPasses(replay));
  EXPECT_EQ(GetScene(), SceneId::Title);
  EXPECT_EQ(GetMissionOutcome().rankIndex, -1);  // emptied by the return to the title
  EXPECT_EQ(GetDifficulty(), -1);
  char hex[32], want[32];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(headless::RunChecksum()));
  std::snprintf(want, sizeof want, "%016llx", static_cast<unsigned long long>(replay.checksum));
  EXPECT_STREQ(hex, want) << "the run differs from the recording; re-record only if the change "
                             "to the picture or sound was meant";
}

TEST_F(WholeCycleTest, RecordingTheCycleTwiceGivesTheSameRun) {
  RecordWholeCycle();
  const uint64_t first = headless::RunChecksum();
  const std::vector<uint64_t> firstPasses = checksums_;
  RecordWholeCycle();
  EXPECT_EQ(headless::RunChecksum(), first);
  EXPECT_EQ(checksums_, firstPasses);
}

TEST_F(WholeCycleTest, DISABLED_RecordWholeCycle) {
  RecordWholeCycle();
  recording_.hasChecksum = true;
  recording_.checksum = headless::RunChecksum();
  ASSERT_TRUE(SaveReplay(kCyclePath, recording_));
}

}  // namespace
