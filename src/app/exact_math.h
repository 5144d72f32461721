// atan2, cos and sin for the rules, the same to the last bit on every target. The C libraries of
// the targets (glibc, musl in the WebAssembly, mingw-w64's) differ in the last bits of these, and a
// last bit can move the character a whole pixel, so a run would play differently from one target
// to the next; these use the targets' IEEE double + - * / alone, which every one of them rounds
// exactly alike.
//
// Accuracy: each result is computed in double-double arithmetic with a relative error below 2^-100
// before its one final rounding to double, so it is the double nearest the exact value unless that
// value lies within 2^-100 (relative) of the midpoint between two doubles: correctly rounded in
// practice. Tested against __float128 for every click of the picture from the character's start,
// on a seeded sample of the whole range the character can aim over, and at the axes, diagonals and
// extremes (tests/unit/exact_math_test.cpp).
//
// Specialised for the walk: the angle is that of whole-pixel differences, so atan2 takes ints (any
// int values: INT_MIN included), and cos and sin take only angles in [-pi, pi], which is all atan2
// gives; outside that range their result is unspecified.
//
// Needs doubles with no excess precision (FLT_EVAL_METHOD 0, checked where this is compiled; x87
// code fails to build) and no fused multiply-add contraction: the rules are compiled with
// -ffp-contract=off (CMakeLists.txt).
#pragma once

// The angle of (x, y) from the x axis, in [-pi, pi]: pi for (negative, 0), 0 for (0, 0).
double ExactAtan2(int y, int x);
// For angles in [-pi, pi].
double ExactCos(double angle);
double ExactSin(double angle);
