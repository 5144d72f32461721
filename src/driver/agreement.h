// Figures the rules give for a fixed set of inputs, printed alike by every target's build when its
// arithmetic agrees with the others' to the last bit (tests/data/agreement.txt holds them once):
//   - every first click of the picture walked from the start until the character stands, and
//     again from a few starting points off the whole pixels (reached by walking there first);
//   - a seeded batch of generated recordings, each replayed on the headless platform, every pass's
//     checksum and every mission's outcome hashed, and each mission watched again as a shared run.
#pragma once

#include <cstdint>
#include <string>

// The most passes a walk is followed: a walk that never stands (it steps over the window it would
// stop in) reaches a field edge well before.
constexpr int kAgreementWalkPasses = 700;

// A 64-bit hash of whole numbers and doubles' bits, in the order given: the same on every target.
struct AgreementHash {
  uint64_t value = 0x6a09e667f3bcc909ull;
  void Add(uint64_t v);
  void AddInt(int v) { Add(static_cast<uint32_t>(v)); }
  void AddDouble(double v);
};

// One line: every click of the picture walked after `prewalk` passes towards (preX, preY) (0 for
// the start itself, else at least 2), each walk followed until the character stands. "walks <name>: <clicks> clicks, <passes> passes, <unstopped> unstopped,
// path <hash of the whole-pixel positions>, steps <hash of the positions' bits>".
std::string AgreementWalks(const char* name, int preX, int preY, int prewalk);

// One line: `count` recordings made from `seed`, generated as they play, then replayed.
std::string AgreementRecordings(uint32_t seed, int count);

// Every line, as pulsewake-agree prints them.
std::string AgreementReport();
