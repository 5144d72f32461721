#include "app/exact_math.h"

#include <cfloat>
#include <limits>

#include "app/exact_math_testing.h"

// Excess precision (x87) would round every step below differently from the other targets.
static_assert(FLT_EVAL_METHOD == 0,
              "the rules need doubles evaluated as doubles (no x87 excess precision)");
static_assert(std::numeric_limits<double>::is_iec559, "the rules need IEEE 754 doubles");

namespace {

using DD = DoubleDouble;

// --- Error-free transformations and double-double arithmetic ---------------------------------
// Each relies on IEEE round-to-nearest of every single + - * /, with no fused multiply-add.

DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DD QuickTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

// Dekker's split: a == hi + lo, each of 26 bits at most (|a| well below 2^996).
void Split(double a, double* hi, double* lo) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  *hi = t - (t - a);
  *lo = a - *hi;
}

DD TwoProduct(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, &ah, &al);
  Split(b, &bh, &bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD Add(DD a, DD b) {
  DD s = TwoSum(a.hi, b.hi);
  const DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}

DD Neg(DD a) { return {-a.hi, -a.lo}; }
DD Sub(DD a, DD b) { return Add(a, Neg(b)); }

DD Mul(DD a, DD b) {
  DD p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

DD MulD(DD a, double b) {
  DD p = TwoProduct(a.hi, b);
  p.lo += a.lo * b;
  return QuickTwoSum(p.hi, p.lo);
}

DD DivD(DD a, double b) {
  const double q1 = a.hi / b;
  const DD p = TwoProduct(q1, b);
  DD s = TwoSum(a.hi, -p.hi);
  s.lo -= p.lo;
  s.lo += a.lo;
  return QuickTwoSum(q1, (s.hi + s.lo) / b);
}

DD Div(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  DD r = Sub(a, MulD(b, q1));
  const double q2 = r.hi / b.hi;
  r = Sub(r, MulD(b, q2));
  const double q3 = r.hi / b.hi;
  return Add(QuickTwoSum(q1, q2), {q3, 0.0});
}

// n / d of two whole numbers of at most 32 bits, d > 0.
DD Quotient(double n, double d) { return DivD({n, 0.0}, d); }

// --- Constants -------------------------------------------------------------------------------

constexpr DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
// pi/2 in three parts, 159 bits, for the reduction of cos and sin.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double kQuarterPi1 = kHalfPi1 / 2;  // exact
constexpr double kThreeQuarterPi = 0x1.2d97c7f3321d2p+1;

// atan(k / 32) for k = 0..32, each the double-double nearest the exact value.
constexpr DD kAtanTable[33] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// --- The functions ---------------------------------------------------------------------------

// atan t for t in [0, 1]: atan c from the table for the nearest c = k / 32, plus atan u of the
// rest, u = (t - c) / (1 + t c), |u| <= 1/64, by its series to u^19 (the next term is below 2^-112
// of the sum).
DD AtanUnit(DD t) {
  const int k = static_cast<int>(t.hi * 32.0 + 0.5);
  const double c = k / 32.0;
  const DD u = Div(Add(t, {-c, 0.0}), Add({1.0, 0.0}, MulD(t, c)));
  const DD u2 = Mul(u, u);
  DD sum = {0.0, 0.0};
  for (int n = 19; n >= 1; n -= 2) sum = Sub(Quotient(1.0, n), Mul(u2, sum));
  return Add(kAtanTable[k], Mul(u, sum));
}

// The angle less a multiple k of pi/2 (k in -2..2), |r| <= pi/4, and k's quadrant (k mod 4).
DD Reduce(double angle, int* quadrant) {
  const double m = angle < 0 ? -angle : angle;
  int k = 0;
  if (m > kQuarterPi1) k = m > kThreeQuarterPi ? 2 : 1;
  if (angle < 0) k = -k;
  // Exact: the angle lies within a factor 2 of k * kHalfPi1.
  const double head = angle - k * kHalfPi1;
  *quadrant = k & 3;
  return Add({head, 0.0}, {-k * kHalfPi2, -k * kHalfPi3});
}

// sin r and cos r for |r| <= pi/4 by their series in nested form, to r^27 / 27! and r^28 / 28!
// (the next terms are below 2^-112).
DD SinKernel(DD r) {
  const DD r2 = Mul(r, r);
  DD acc = {1.0, 0.0};
  for (int n = 27; n >= 3; n -= 2) acc = Sub({1.0, 0.0}, DivD(Mul(r2, acc), (n - 1) * n));
  return Mul(r, acc);
}

DD CosKernel(DD r) {
  const DD r2 = Mul(r, r);
  DD acc = {1.0, 0.0};
  for (int n = 28; n >= 2; n -= 2) acc = Sub({1.0, 0.0}, DivD(Mul(r2, acc), (n - 1) * n));
  return acc;
}

// The one rounding: the double sum of hi and lo is the double nearest their exact sum.
double Round(DD v) { return v.hi + v.lo; }

}  // namespace

DoubleDouble Atan2DoubleDouble(int y, int x) {
  if (x == 0 && y == 0) return {0.0, 0.0};
  const double ax = x < 0 ? -static_cast<double>(x) : static_cast<double>(x);
  const double ay = y < 0 ? -static_cast<double>(y) : static_cast<double>(y);
  DD a = ay <= ax ? AtanUnit(Quotient(ay, ax)) : Sub(kHalfPi, AtanUnit(Quotient(ax, ay)));
  if (x < 0) a = Sub(kPi, a);
  return y < 0 ? Neg(a) : a;
}

DoubleDouble CosDoubleDouble(double angle) {
  int quadrant = 0;
  const DD r = Reduce(angle, &quadrant);
  switch (quadrant) {
    case 0: return CosKernel(r);
    case 1: return Neg(SinKernel(r));
    case 2: return Neg(CosKernel(r));
    default: return SinKernel(r);
  }
}

DoubleDouble SinDoubleDouble(double angle) {
  int quadrant = 0;
  const DD r = Reduce(angle, &quadrant);
  switch (quadrant) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return Neg(SinKernel(r));
    default: return Neg(CosKernel(r));
  }
}

double ExactAtan2(int y, int x) { return Round(Atan2DoubleDouble(y, x)); }
double ExactCos(double angle) { return Round(CosDoubleDouble(angle)); }
double ExactSin(double angle) { return Round(SinDoubleDouble(angle)); }
