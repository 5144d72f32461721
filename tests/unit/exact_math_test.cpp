// The rules' atan2, cos and sin against __float128: within 2^-100 of the exact value before the
// final rounding, and so the correctly rounded double, over every direction the picture gives from
// the start, a seeded sample of the whole reach, and the awkward points; and the walk aimed by them.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>

#include "app/exact_math.h"
#include "app/exact_math_testing.h"
#include "app/geometry.h"
#include "mission/player.h"
#include "support/game_test.h"
#include "support/mission_steps.h"

namespace {

using Quad = __float128;

// The stated bound on the error before rounding, relative to the exact value.
const Quad kBound = ldexpq(1, -100);

// Empty when `got` (the double-double) is within the bound of `exact` and `rounded` is the double
// nearest `exact`; otherwise what is wrong. Where `exact` lies within the bound of a midpoint
// between two doubles the rounding may go either way, and that is all the claim leaves open.
std::string Check(DoubleDouble got, double rounded, Quad exact) {
  const Quad sum = Quad{got.hi} + got.lo;
  const Quad error = fabsq(sum - exact);
  const Quad nearest = static_cast<double>(exact);
  std::string what;
  if (error > kBound * fabsq(exact)) what += "error before rounding above 2^-100; ";
  if (got.hi + got.lo != rounded) what += "not the rounding of its double-double; ";
  if (rounded != static_cast<double>(nearest)) {
    const double n = static_cast<double>(nearest);
    const double other = std::nextafter(n, exact > nearest ? INFINITY : -INFINITY);
    const Quad midpoint = (Quad{n} + other) / 2;
    if (fabsq(exact - midpoint) > kBound * fabsq(exact)) what += "not the nearest double; ";
  }
  return what;
}

// Counts the failures of one kind over many inputs and names the first few.
struct Failures {
  int count = 0;
  std::string first;
  void Note(const std::string& what, const std::string& input) {
    if (what.empty()) return;
    if (++count <= 5) first += input + ": " + what + "\n";
  }
};

std::string Pair(int y, int x) { return "(" + std::to_string(y) + ", " + std::to_string(x) + ")"; }
std::string Angle(double a) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", a);
  return text;
}

// atan2 of (y, x) and cos and sin of the angle it gives, each checked.
void CheckDirection(int y, int x, Failures& atan2, Failures& cos, Failures& sin) {
  const double angle = ExactAtan2(y, x);
  atan2.Note(Check(Atan2DoubleDouble(y, x), angle, atan2q(Quad{y * 1.0}, Quad{x * 1.0})),
             Pair(y, x));
  cos.Note(Check(CosDoubleDouble(angle), ExactCos(angle), cosq(angle)), Pair(y, x));
  sin.Note(Check(SinDoubleDouble(angle), ExactSin(angle), sinq(angle)), Pair(y, x));
}

void ExpectNone(const Failures& f, const char* what) {
  EXPECT_EQ(f.count, 0) << what << ":\n" << f.first;
}

// The picture's every whole-pixel difference from the start (40, 240), as the first click aims.
TEST(ExactMath, EveryDirectionOfThePictureFromTheStart) {
  Failures atan2, cos, sin;
  for (int cy = 0; cy < kScreenHeight; ++cy) {
    for (int cx = 0; cx < kScreenWidth; ++cx) CheckDirection(cy - 240, cx - 40, atan2, cos, sin);
  }
  ExpectNone(atan2, "atan2");
  ExpectNone(cos, "cos");
  ExpectNone(sin, "sin");
}

// Differences anywhere the rules can meet: a cursor within reach plus any field position.
TEST(ExactMath, ASeededSampleOfTheWholeReach) {
  constexpr int kReachX = kCursorReach + kFieldWidth;
  constexpr int kReachY = kCursorReach + kFieldHeight;
  std::mt19937_64 random(20261217);
  Failures atan2, cos, sin;
  for (int i = 0; i < 50000; ++i) {
    // Half over the whole square, half short walks, where the angles are coarsest.
    const int span = i % 2 == 0 ? kReachX : 700;
    const int x = static_cast<int>(random() % (2 * static_cast<uint64_t>(span) + 1)) - span;
    const int y =
        static_cast<int>(random() % (2 * static_cast<uint64_t>(std::min(span, kReachY)) + 1)) -
        std::min(span, kReachY);
    CheckDirection(y, x, atan2, cos, sin);
  }
  ExpectNone(atan2, "atan2");
  ExpectNone(cos, "cos");
  ExpectNone(sin, "sin");
}

// cos and sin over their whole domain, not only at the angles atan2 gives: uniform angles, tiny
// ones, and the neighbours of the multiples of pi/2 where their reduction cancels most.
TEST(ExactMath, CosAndSinOverMinusPiToPi) {
  std::mt19937_64 random(7);
  std::vector<double> angles;
  for (int i = 0; i < 20000; ++i) {
    angles.push_back((static_cast<double>(random() >> 11) / 9007199254740992.0 * 2 - 1) * M_PI);
    angles.push_back(std::ldexp(static_cast<double>(random() >> 11), -53 - (i % 900)));
  }
  for (double centre : {0.0, M_PI_4, M_PI_2, 3 * M_PI_4, M_PI}) {
    double a = centre, b = centre;
    for (int i = 0; i < 200; ++i) {
      angles.push_back(a);
      angles.push_back(-b);
      a = std::nextafter(a, 4.0);
      b = std::nextafter(b, -4.0);
    }
  }
  Failures cos, sin;
  for (double a : angles) {
    if (std::fabs(a) > M_PI) continue;
    cos.Note(Check(CosDoubleDouble(a), ExactCos(a), cosq(a)), Angle(a));
    sin.Note(Check(SinDoubleDouble(a), ExactSin(a), sinq(a)), Angle(a));
  }
  ExpectNone(cos, "cos");
  ExpectNone(sin, "sin");
}

// Axes, diagonals, the largest differences, angles next to pi and pi/2, and the ints' extremes.
TEST(ExactMath, AwkwardPoints) {
  constexpr int kX = kCursorReach + kFieldWidth;
  constexpr int kY = kCursorReach + kFieldHeight;
  const int cases[][2] = {{0, 1},
                          {0, -1},
                          {1, 0},
                          {-1, 0},
                          {0, kX},
                          {0, -kX},
                          {kY, 0},
                          {-kY, 0},
                          {1, 1},
                          {-1, -1},
                          {1, -1},
                          {-1, 1},
                          {kY, kY},
                          {-kY, kY},
                          {kY, -kY},
                          {-kY, -kY},
                          {kY, kX},
                          {-kY, -kX},
                          {1, -kX},
                          {-1, -kX},
                          {1, kX},
                          {kY, 1},
                          {kY, -1},
                          {-kY, 1},
                          {kY - 1, kY},
                          {kY, kY - 1},
                          {1, -kX + 1},
                          {INT_MAX, 0},
                          {INT_MIN, 0},
                          {0, INT_MIN},
                          {INT_MIN, -1},
                          {INT_MAX, INT_MIN},
                          {INT_MIN, INT_MIN},
                          {1, INT_MIN},
                          {-1, INT_MAX}};
  Failures atan2, cos, sin;
  for (const auto& c : cases) CheckDirection(c[0], c[1], atan2, cos, sin);
  ExpectNone(atan2, "atan2");
  ExpectNone(cos, "cos");
  ExpectNone(sin, "sin");

  // The exact ones: no direction at all is angle 0, straight left is pi, straight down pi/2.
  EXPECT_EQ(ExactAtan2(0, 0), 0.0);
  EXPECT_FALSE(std::signbit(ExactAtan2(0, 0)));
  EXPECT_FALSE(std::signbit(ExactAtan2(0, 5)));
  EXPECT_EQ(ExactAtan2(0, -5), M_PI);
  EXPECT_EQ(ExactAtan2(5, 0), M_PI_2);
  EXPECT_EQ(ExactAtan2(-5, 0), -M_PI_2);
  EXPECT_EQ(ExactAtan2(7, 7), M_PI_4);
  EXPECT_EQ(ExactCos(0.0), 1.0);
  EXPECT_EQ(ExactSin(0.0), 0.0);
  EXPECT_EQ(ExactCos(M_PI), -1.0);
}

// The walk aims by these: every first click of the picture takes the step 10 cos, 10 sin of the
// correctly rounded angle of its whole-pixel difference, to the bit (the C library's atan2 and cos
// miss it in some hundreds of them, and musl and mingw-w64 in others).
class ExactWalk : public test::GameTest {};

TEST_F(ExactWalk, EveryFirstClickStepsByTheCorrectlyRoundedAngle) {
  Start();
  int wrong = 0;
  std::string first;
  for (int cy = 0; cy < kScreenHeight; ++cy) {
    for (int cx = 0; cx < kScreenWidth; ++cx) {
      test::RestartWalk();
      test::WalkFrame(test::kLeft, cx, cy);
      const double angle = static_cast<double>(atan2q(Quad{cy - 240.0}, Quad{cx - 40.0}));
      const double vx = 10 * static_cast<double>(cosq(angle));
      const double vy = 10 * static_cast<double>(sinq(angle));
      const bool stepped = IsPlayerMoving();
      if (stepped && (GetPlayerPosX() != 40.0 + vx || GetPlayerPosY() != 240.0 + vy) &&
          ++wrong <= 5) {
        first += Pair(cy, cx) + " ";
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "clicks whose first step is off: " << first;
}

// A click at (5, 120) from the start, walked 5 passes: glibc's and musl's maths put it on
// different whole pixels; the correctly rounded step decides.
TEST_F(ExactWalk, AClickWhoseWholePixelTheLibrariesDisagreedOn) {
  Start();
  test::RestartWalk();
  const double angle = static_cast<double>(atan2q(Quad{120.0 - 240.0}, Quad{5.0 - 40.0}));
  const double vx = 10 * static_cast<double>(cosq(angle));
  double x = 40.0;
  for (int i = 0; i < 5; ++i) {
    test::WalkFrame(i == 0 ? test::kLeft : 0, 5, 120);
    x += vx;
    EXPECT_EQ(GetPlayerPosX(), x) << "pass " << i + 1;
  }
  EXPECT_EQ(GetPlayerX(), static_cast<int>(x));
}

}  // namespace
