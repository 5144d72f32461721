// A mission's record as the text of a link (the page's `#run=<text>`), and back.
//
// Version 1, before base64url (RFC 4648 §5, no padding):
//   byte     version, 1
//   byte     difficulty, 0..4
//   4 bytes  the random generator's state at the mission's first pass, little-endian
//   varint   the play pass the mission ended in, 0..kMaxRunPasses
//   varint   the number of clicks
//   per click: varint passes since the click before (the first: since play began; each later one
//            at least 2, since a click needs the button let go in between), then zigzag varints x
//            and y, each within -kCursorReach..kCursorReach, no click after the mission's end
//   4 bytes  CRC-32 (as zlib's) of every byte before it, little-endian
// Varints are LEB128 (7 bits a byte, low first), shortest form only. Every later version keeps the
// first byte and the closing CRC, so a link from a newer game is told apart from a damaged one.
#pragma once

#include <string>

#include "mission/record.h"

constexpr int kRunLinkVersion = 1;
// The longest mission a link may hold: ten hours of play at 30 passes a second.
constexpr int kMaxRunPasses = 10 * 60 * 60 * 30;
// The longest text taken: well above any real run (a click every 2 passes for over two hours
// would not reach it), well below what browsers and chat programs keep of a link.
constexpr size_t kMaxRunLinkChars = 32768;

std::string PackRunLink(const MissionRecord& record);

struct RunLinkResult {
  bool ok = false;
  bool newer = false;  // the text is sound but from a newer version of the game
  MissionRecord record;
  std::string error;  // why it was refused, in a player's words; empty when ok
};

// Takes the text after "#run=" only. Every refusal says why; nothing in the text is trusted
// before it is checked.
RunLinkResult UnpackRunLink(const std::string& text);

// The part of a link, a fragment ("#run=..." or "run=...") or a bare text that is the run; the
// whole argument when it names none.
std::string RunTextOf(const std::string& linkOrFragment);
