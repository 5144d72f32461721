// The double-double values ExactAtan2, ExactCos and ExactSin round, for the tests of their error
// before rounding.
#pragma once

struct DoubleDouble {
  double hi = 0.0;  // hi + lo, with |lo| at most half an ulp of hi
  double lo = 0.0;
};

DoubleDouble Atan2DoubleDouble(int y, int x);
DoubleDouble CosDoubleDouble(double angle);
DoubleDouble SinDoubleDouble(double angle);
