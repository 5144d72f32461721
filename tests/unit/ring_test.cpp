// The expanding ring: a translucent disc under an opaque outline, growing after each draw.
#include "scenes/ring.h"

#include "platform/platform.h"
#include "support/game_test.h"

namespace {

using headless::Call;
using headless::Record;

// Drives the ring code against the headless platform and checks what that platform recorded, so
// call order, arguments and growth can be compared exactly. The drawing tests build a ring with
// MakeRing, pass it to DrawRing and read PassRecords. One draw leaves four records: blend on,
// disc, blend off, outline. Records pile up across draws until headless::Reset, which SetUp runs
// before each test.
class RingTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

// All six parameters are ints, so a swapped pair still compiles; note that growth sits between the
// two colors.
Ring MakeRing(int x, int y, int radius, int lineColor, int growth, int fillColor) {
  Ring ring;
  SetRingX(ring, x);
  SetRingY(ring, y);
  SetRingRadius(ring, radius);
  SetRingLineColor(ring, lineColor);
  SetRingGrowth(ring, growth);
  SetRingFillColor(ring, fillColor);
  return ring;
}

TEST_F(RingTest, ANewRingIsAllZeroAndEachAccessorReachesItsOwnField) {
  Ring ring;
  EXPECT_EQ(GetRingX(ring), 0);
  EXPECT_EQ(GetRingY(ring), 0);
  EXPECT_EQ(GetRingRadius(ring), 0);
  EXPECT_EQ(GetRingLineColor(ring), 0);
  EXPECT_EQ(GetRingGrowth(ring), 0);
  EXPECT_EQ(GetRingFillColor(ring), 0);

  // Six different values, so an accessor that reaches another field returns a wrong number.
  ring = MakeRing(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(GetRingX(ring), 1);
  EXPECT_EQ(GetRingY(ring), 2);
  EXPECT_EQ(GetRingRadius(ring), 3);
  EXPECT_EQ(GetRingLineColor(ring), 4);
  EXPECT_EQ(GetRingGrowth(ring), 5);
  EXPECT_EQ(GetRingFillColor(ring), 6);
}

TEST_F(RingTest, ARingOfRadiusZeroIsStillDrawnTwiceThenGrows) {
  Ring ring = MakeRing(100, 200, 0, 0x00FF00, 5, 0x00AA00);
  DrawRing(ring);

  const std::vector<Record>& records = headless::PassRecords();
  // Stops the test on a wrong count, since the fixed indices below would otherwise read past the
  // end.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].call, Call::Blend);
  EXPECT_TRUE(records[0].flag);
  EXPECT_EQ(records[0].value, 70);

  EXPECT_EQ(records[1].call, Call::Circle);
  EXPECT_TRUE(records[1].flag);  // the disc
  EXPECT_EQ(records[1].x, 100);
  EXPECT_EQ(records[1].y, 200);
  EXPECT_EQ(records[1].radius, 0);
  EXPECT_EQ(records[1].color, 0x00AA00u);

  EXPECT_EQ(records[2].call, Call::Blend);
  EXPECT_FALSE(records[2].flag);
  EXPECT_EQ(records[2].value, 0);

  EXPECT_EQ(records[3].call, Call::Circle);
  EXPECT_FALSE(records[3].flag);  // the outline, opaque
  EXPECT_EQ(records[3].x, 100);
  EXPECT_EQ(records[3].y, 200);
  EXPECT_EQ(records[3].radius, 0);
  EXPECT_EQ(records[3].color, 0x00FF00u);

  // Both circles above had radius 0, so the step of 5 is added once per draw, after the outline.
  EXPECT_EQ(GetRingRadius(ring), 5);
}

TEST_F(RingTest, EachDrawIsAtTheCurrentRadiusAndGrowsByTheStepAfterwards) {
  const struct {
    int start, growth;
    std::vector<int> drawn;
  } cases[] = {
      {0, 5, {0, 5, 10, 15}},
      {0, 1, {0, 1, 2, 3}},
      {30, 0, {30, 30, 30, 30}},  // no growth: the ring keeps its size
  };
  for (const auto& c : cases) {
    // Without this, a case's radii would begin with those of the case before.
    headless::Reset();
    Ring ring = MakeRing(320, 240, c.start, 0x00FF00, c.growth, 0x00FF00);
    for (size_t i = 0; i < c.drawn.size(); ++i) DrawRing(ring);
    std::vector<int> radii;
    for (const Record& r : headless::PassRecords()) {
      if (r.call == Call::Circle) radii.push_back(r.radius);
    }
    std::vector<int> expected;
    // Disc and outline share a radius, so drawn sizes 0, 5 become 0, 0, 5, 5.
    for (int radius : c.drawn) expected.insert(expected.end(), {radius, radius});
    EXPECT_EQ(radii, expected) << "growth " << c.growth;
    // The radius is already one step past the last one drawn: 0 + 5 * 4 = 20 after drawing 15.
    EXPECT_EQ(GetRingRadius(ring), c.start + c.growth * static_cast<int>(c.drawn.size()));
  }
}

TEST_F(RingTest, BlendingIsOffAfterwardsWhateverTheCallerHadSet) {
  platform::SetBlendMode(platform::BlendMode::Alpha, 200);
  Ring ring = MakeRing(10, 10, 4, 0xFF0000, 1, 0x0000FF);
  DrawRing(ring);
  const std::vector<Record>& records = headless::PassRecords();
  const Record* lastBlend = nullptr;
  // Ends on the last blend call, the state left to the caller.
  for (const Record& r : records) {
    if (r.call == Call::Blend) lastBlend = &r;
  }
  ASSERT_NE(lastBlend, nullptr);
  EXPECT_FALSE(lastBlend->flag);
  EXPECT_EQ(lastBlend->value, 0);
  // The disc itself is drawn at the ring's own opacity, not the caller's.
  ASSERT_GE(records.size(), 3u);
  // Index 0 holds the test's own SetBlendMode call, so the ring's first record is at 1.
  EXPECT_EQ(records[1].call, Call::Blend);
  EXPECT_EQ(records[1].value, 70);
}

}  // namespace
