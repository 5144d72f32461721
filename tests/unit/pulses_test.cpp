// The pulse field: spawning, growth and expiry, placement, drawing and the range guards.
#include "mission/pulses.h"
#include "mission/pulses_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/random.h"
#include "input/mouse.h"
#include "mission/camera.h"
#include "mission/flow.h"
#include "mission/player.h"
#include "platform/headless/headless.h"
#include "support/mission_steps.h"
#include "platform/platform.h"
#include "support/game_test.h"
#include "support/mission_steps.h"

namespace {

using headless::Call;

constexpr int kEasy = 0;
constexpr int kNormal = 1;
constexpr int kHard = 2;
constexpr int kExtra = 3;
constexpr int kCantClear = 4;

const std::string kOverrun = "バッファオーバーランの疑いがあるため、プロセスを終了します。";

class PulseField : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ResetPlayer();
    ResetCamera();  // the camera at 0: spawn positions are then the random values themselves
    ResetPulses();
    SetDifficulty(kEasy);
  }

  static PulseRecord Slot(int index) {
    PulseRecord r;
    return GetPulses(r, index);
  }
  static int AliveCount() {
    int n = 0;
    for (int i = 0; i < kPulseSlots; ++i) n += Slot(i).active;
    return n;
  }
  // Draws the field alone and returns what it drew.
  static std::vector<headless::Record> Draw() {
    platform::PumpEvents();  // starts a fresh set of records
    DrawPulses();
    return headless::PassRecords();
  }
};

// The life of the first pulse of a mission, played frame by frame on each difficulty.
struct Life {
  int difficulty;
  int interval;  // play frame of the first pulse
  int startRadius;
  int zeroK;  // k at which the radius is exactly 0; -1 if it never is
  int firstDiscK, firstDiscRadius;
  int lastK, lastRadius;
  int framesActive;
  bool ringInLastFrame;
  int mostAlive;
};

TEST_F(PulseField, EachDifficultyGivesItsPulsesTheirLife) {
  const Life table[] = {
      {kEasy, 30, -50, 10, 11, 5, 30, 100, 31, false, 2},
      {kNormal, 25, -70, 10, 11, 7, 27, 119, 28, false, 2},
      {kHard, 20, -80, 8, 9, 10, 23, 150, 24, false, 2},
      {kExtra, 15, -70, -1, 6, 8, 18, 164, 19, true, 2},
      {kCantClear, 10, -30, 2, 3, 15, 22, 300, 23, false, 3},
  };
  for (const Life& want : table) {
    SCOPED_TRACE(want.difficulty);
    SetDifficulty(want.difficulty);
    ResetPulses();
    SeedRandom(1);

    int mostAlive = 0, zeroK = -1, firstDiscK = -1, firstDiscRadius = 0;
    int lastK = -1, lastRadius = 0, framesActive = 0;
    bool ringInLastFrame = false, tracking = false, done = false;
    int px = 0, py = 0;
    for (int frame = 1; frame <= 300; ++frame) {
      UpdatePulses(frame);
      const std::vector<headless::Record> drawn = Draw();
      const int alive = AliveCount();
      if (alive > mostAlive) mostAlive = alive;
      if (frame < want.interval) {
        ASSERT_EQ(alive, 0) << "frame " << frame;
      }

      const PulseRecord first = Slot(99);  // the first pulse of a mission takes the top slot
      if (frame == want.interval) {
        ASSERT_EQ(first.active, 1);
        ASSERT_EQ(first.radius, want.startRadius);  // it does not grow in the frame it appears
        tracking = true;
        px = first.x;
        py = first.y;
      }
      if (!tracking || done) continue;
      if (first.active == 0) {
        done = true;
        continue;
      }
      const int k = frame - want.interval;
      ASSERT_EQ(first.x, px);
      if (first.radius == 0) zeroK = k;
      bool ring = false, disc = false;
      int discRadius = 0;
      int circles = 0;
      for (const headless::Record& r : drawn) {
        if (r.call != Call::Circle || r.x != px || r.y != py) continue;
        ++circles;
        if (!r.flag && r.color == 0xFF0000) ring = true;
        if (r.flag && r.color == 0x00FF00) {
          disc = true;
          discRadius = r.radius;
        }
      }
      if (firstDiscK < 0) {
        if (disc) {
          firstDiscK = k;
          firstDiscRadius = discRadius;
        } else {
          EXPECT_TRUE(ring && circles == 1)
              << "before its disc a pulse is its warning ring alone, k " << k;
        }
      }
      lastK = k;
      lastRadius = first.radius;
      ringInLastFrame = ring;
      ++framesActive;
    }
    ASSERT_TRUE(done) << "the first pulse never expired";
    EXPECT_EQ(zeroK, want.zeroK);
    EXPECT_EQ(firstDiscK, want.firstDiscK);
    EXPECT_EQ(firstDiscRadius, want.firstDiscRadius);
    EXPECT_EQ(lastK, want.lastK);
    EXPECT_EQ(lastRadius, want.lastRadius);
    EXPECT_EQ(framesActive, want.framesActive);
    EXPECT_EQ(ringInLastFrame, want.ringInLastFrame);
    EXPECT_EQ(mostAlive, want.mostAlive);
  }
}

TEST_F(PulseField, ExtraSkipsRadiusZero) {
  SetDifficulty(kExtra);
  SeedRandom(1);
  UpdatePulses(15);
  std::vector<int> radii;
  for (int frame = 16; frame <= 23; ++frame) {
    UpdatePulses(frame);
    radii.push_back(Slot(99).radius);
  }
  EXPECT_EQ(radii, (std::vector<int>{-57, -44, -31, -18, -5, 8, 21, 34}));
}

TEST_F(PulseField, NewPulsesTakeTheHighestFreeSlot) {
  SeedRandom(1);
  for (int frame = 1; frame <= 30; ++frame) UpdatePulses(frame);
  EXPECT_EQ(Slot(99).active, 1);
  EXPECT_EQ(AliveCount(), 1);

  for (int frame = 31; frame <= 60; ++frame) UpdatePulses(frame);
  // Frame 60: the first pulse sits exactly at full size, still alive, so the second goes below it.
  EXPECT_EQ(Slot(99).active, 1);
  EXPECT_EQ(Slot(99).radius, 100);
  EXPECT_EQ(Slot(98).active, 1);
  EXPECT_EQ(Slot(98).radius, -50);

  UpdatePulses(61);
  const PulseRecord expired = Slot(99);
  EXPECT_EQ(expired.active, 0);
  EXPECT_EQ(expired.radius, 105);  // a freed record keeps what it held

  for (int frame = 62; frame <= 90; ++frame) UpdatePulses(frame);
  EXPECT_EQ(Slot(99).active, 1);  // freed, so the top slot is used again
  EXPECT_EQ(Slot(99).radius, -50);
  EXPECT_EQ(Slot(98).radius, 100);
  EXPECT_EQ(AliveCount(), 2);
}

// Camera at 0: x is r1 mod 640 pushed right to maxRadius + 80, y is r2 mod 480.
TEST_F(PulseField, PulsesAppearOnScreenAndNeverReachTheStartZone) {
  struct Case {
    int difficulty, seed, x, y;
  };
  const Case cases[] = {
      {kEasy, 1, 180, 422},  // r1 mod 640 = 130: pushed to 100 + 80
      {kEasy, 4, 251, 210},  // r1 mod 640 = 251
      {kNormal, 2, 200, 234},  // 42: pushed to 120 + 80
      {kHard, 7, 244, 477},  // 244, just above the floor of 230
      {kExtra, 10, 255, 265},  // 237: pushed to 175 + 80
      {kCantClear, 42, 380, 165},  // 376: pushed to 300 + 80
      {kCantClear, 3, 467, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    SetDifficulty(c.difficulty);
    ResetPulses();
    SeedRandom(c.seed);
    UpdatePulses(GetPulseRules(c.difficulty).spawnInterval);
    const PulseRecord p = Slot(99);
    EXPECT_EQ(p.active, 1);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

// The player walks right from its start; after 100 frames it is at 1040 and the camera at 720.
TEST_F(PulseField, PulsesSpawnAndDrawRelativeToTheCamera) {
  ResetMouse();
  headless::SetMouse(1, 45, 240);
  for (int frame = 1; frame <= 100; ++frame) {
    UpdateMouse();
    UpdateCursor();
    UpdatePlayer();
    UpdateCamera();
    headless::SetMouse(0, 45, 240);
  }
  ASSERT_EQ(GetCameraX(), 720);

  SeedRandom(4);  // r1 mod 640 = 251, r2 mod 480 = 210
  UpdatePulses(30);
  const PulseRecord p = Slot(99);
  EXPECT_EQ(p.x, 971);
  EXPECT_EQ(p.y, 210);

  const std::vector<headless::Record> drawn = Draw();
  ASSERT_EQ(drawn.size(), 1u);  // radius -50: the ring alone
  EXPECT_EQ(drawn[0].x, 251);
  EXPECT_EQ(drawn[0].y, 210);
}

TEST_F(PulseField, NoSpawnOutsideMultiplesOfTheInterval) {
  SetDifficulty(kHard);
  SeedRandom(1);
  for (int frame : {1, 19, 21, 39, 41}) UpdatePulses(frame);
  EXPECT_EQ(AliveCount(), 0);
  // Nothing was drawn from the generator either: the first spawn still gets seed 1's first pair.
  UpdatePulses(40);
  EXPECT_EQ(Slot(99).x, 230);  // 130 pushed to 150 + 80
  EXPECT_EQ(Slot(99).y, 422);
}

TEST_F(PulseField, AFullTableSpendsBothRandomValuesAllTheSame) {
  for (int i = 0; i < kPulseSlots; ++i) PlacePulse(i, test::MakePulse(1000 + i, 100, -1000));
  SeedRandom(3);  // pairs (32467, 32686), then (14075, 20)
  UpdatePulses(30);
  for (int i = 0; i < kPulseSlots; ++i) {
    const PulseRecord p = Slot(i);
    ASSERT_EQ(p.active, 1);
    ASSERT_EQ(p.x, 1000 + i);  // nothing was overwritten
    ASSERT_EQ(p.radius, -995);
  }

  // Slot 40 reaches past full size in this update: freed by growth, it is free for the spawn.
  PlacePulse(40, test::MakePulse(2000, 100, 96));
  UpdatePulses(60);
  const PulseRecord p = Slot(40);
  EXPECT_EQ(p.active, 1);
  EXPECT_EQ(p.x, 635);  // the second pair, not the first (467, 46)
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(p.radius, -50);
}

TEST_F(PulseField, DrawsRingsDiscsAndOutlinesInSlotOrder) {
  // Easy: rings of radius 100 while the radius is below 99.
  PlacePulse(10, test::MakePulse(300, 100, -5));
  PlacePulse(20, test::MakePulse(400, 200, 0));
  PlacePulse(30, test::MakePulse(500, 300, 98));
  PlacePulse(40, test::MakePulse(600, 400, 99));
  PulseRecord freed = test::MakePulse(700, 50, 50);
  freed.active = 0;
  PlacePulse(50, freed);
  PlacePulse(60, test::MakePulse(250, 450, 100));

  struct Want {
    Call call;
    int x, y, radius;
    uint32_t color;
    bool flag;  // filled, or alpha blending on
    int value;  // blend factor
  };
  auto ring = [](int x, int y) { return Want{Call::Circle, x, y, 100, 0xFF0000, false, 0}; };
  auto disc = [](int x, int y, int r) {
    return std::vector<Want>{{Call::Blend, 0, 0, 0, 0, true, 150},
                             {Call::Circle, x, y, r, 0x00FF00, true, 0},
                             {Call::Blend, 0, 0, 0, 0, false, 0},
                             {Call::Circle, x, y, r, 0x00FF00, false, 0}};
  };
  std::vector<Want> want = {ring(300, 100), ring(400, 200), ring(500, 300)};
  for (const auto& part : {disc(500, 300, 98), disc(600, 400, 99), disc(250, 450, 100)}) {
    want.insert(want.end(), part.begin(), part.end());
  }

  const std::vector<headless::Record> got = Draw();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].call, want[i].call);
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].radius, want[i].radius);
    EXPECT_EQ(got[i].color, want[i].color);
    EXPECT_EQ(got[i].flag, want[i].flag);
    EXPECT_EQ(got[i].value, want[i].value);
  }
}

TEST_F(PulseField, TheRingTakesTheSizeOfTheCurrentDifficulty) {
  SetDifficulty(kCantClear);
  PlacePulse(0, test::MakePulse(600, 240, 298));
  PlacePulse(1, test::MakePulse(700, 240, 299));
  const std::vector<headless::Record> got = Draw();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].call, Call::Circle);
  EXPECT_EQ(got[0].radius, 300);  // 298 < 299: ring
  int rings = 0;
  for (const headless::Record& r : got) rings += r.call == Call::Circle && r.color == 0xFF0000;
  EXPECT_EQ(rings, 1);  // 299 is not below 299: no ring
}

TEST_F(PulseField, ResetEmptiesEveryRecord) {
  SeedRandom(1);
  for (int frame = 1; frame <= 100; ++frame) UpdatePulses(frame);
  ASSERT_GT(AliveCount(), 0);
  ResetPulses();
  for (int i = 0; i < kPulseSlots; ++i) {
    const PulseRecord p = Slot(i);
    EXPECT_EQ(p.active, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.radius, 0);
  }
  EXPECT_TRUE(Draw().empty());
}

TEST_F(PulseField, ReadsOutsideTheTableEndTheProgram) {
  PlacePulse(99, test::MakePulse(1234, 56, 7));
  PulseRecord out;
  PulseRecord& same = GetPulses(out, 99);
  EXPECT_EQ(&same, &out);
  EXPECT_EQ(out.active, 1);
  EXPECT_EQ(out.x, 1234);
  EXPECT_EQ(out.y, 56);
  EXPECT_EQ(out.radius, 7);

  for (int index : {100, 1000, -1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(test::AbortMessage([&] { GetPulses(out, index); }), kOverrun + "(from GetPulses)");
  }
}

TEST_F(PulseField, AnUnknownDifficultyEndsTheUpdate) {
  for (int d : {-1, 5}) {
    SCOPED_TRACE(d);
    SetDifficulty(d);
    EXPECT_EQ(test::AbortMessage([] { UpdatePulses(30); }), kOverrun + "(difficulty)");
  }
}

}  // namespace
