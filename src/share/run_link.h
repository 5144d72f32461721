// A mission's record as the text of a link (the page's `#run=<text>`), and back.
//
// Version 1, before base64url (RFC 4648 §5, no padding):
//   byte     version, 1
//   byte     difficulty, 0..4
//   4 bytes  the random generator's state at the mission's first pass, little-endian
//   varint   the play pass the mission ended in, kFirstPlayPass (1)..kMaxRunPasses
//   varint   the number of clicks
//   per click: varint passes since the click before (the first: its own pass, at least 1; each
//            later one at least 2, since a click needs the button let go in between), then zigzag
//            varints x and y, each within -kCursorReach..kCursorReach, no click after the
//            mission's end
//   4 bytes  CRC-32 (as zlib's) of every byte before it, little-endian
// Version 2, a mission of the day's (share/daily.h): the version byte 2, then the day as a zigzag
// varint of days since 1970-01-01 (0001-01-01..9999-12-31), then version 1's bytes from the
// difficulty on, whose difficulty and state must be that day's. Other runs are written as version 1
// still, so their links stay as they were.
// Varints are LEB128 (7 bits a byte, low first), shortest form only. Every later version keeps the
// first byte and the closing CRC, so a link from a newer game is told apart from a damaged one.
#pragma once

#include <string>

#include "share/record.h"

constexpr int kRunLinkVersion = 2;  // the newest version this game reads
// The longest mission a link may hold: ten hours of play at 30 passes a second.
constexpr int kMaxRunPasses = 10 * 60 * 60 * 30;
// The longest text taken, well below what browsers and chat programs keep of a link: 24576 bytes.
// A click on the picture takes 5 of them (a gap below 128 passes, two bytes a coordinate), so
// after the 14 of the head, the counts and the CRC it holds 4912 clicks: a player clicking as fast
// as the game counts (every 2 passes) fills it in 5 min 27 s. Longer runs are not offered.
constexpr size_t kMaxRunLinkChars = 32768;

// What the player is told when their mission makes no link.
constexpr char kRunTooLongToShare[] = "This run is too long to share.";

// The text of a record's link, or "" when UnpackRunLink would not give that very record back: so
// the game never offers a link its reader refuses. For a record the game kept, that is a run too
// long to share (more than kMaxRunPasses, or more clicks than kMaxRunLinkChars holds).
std::string PackRunLink(const MissionRecord& record);

// What is wrong with a refused text, the first fault found; the player reads `error` instead.
enum class RunLinkRefusal {
  None,  // sound
  // The text.
  Empty,
  TooLong,  // more than kMaxRunLinkChars
  CutShort,  // too few bytes for what it holds
  BadCharacter,  // one not in base64url
  BadEnding,  // the last character sets bits no byte holds
  // The frame.
  CrcMismatch,
  NewerVersion,  // sound as far as the frame goes, but of a later format
  NoVersion,  // version 0
  // The record.
  NoSuchDay,  // a mission of the day's outside the days it has
  NotThatDaysMission,  // a day's link whose difficulty or state is not that day's
  NoSuchDifficulty,
  NumberTooLarge,  // a varint past 32 bits
  NotShortestForm,  // a varint with a spare zero byte
  TooManyPasses,  // past kMaxRunPasses
  EndsBeforeFirstPass,
  MoreClicksThanHeld,
  ClicksTooClose,  // less than 2 passes apart
  ClickBeforeFirstPass,
  ClickAfterEnd,
  ClickBeyondReach,  // past kCursorReach
  TrailingBytes,  // bytes left after the last click
};

// The refusal's code, the enumerator's own name ("CutShort"), the same whatever the words of
// `error`: for the page and its tests to tell refusals apart. "" for None and for a value that is
// no refusal.
const char* RunLinkRefusalName(RunLinkRefusal refusal);

struct RunLinkResult {
  bool ok = false;
  bool newer = false;  // the text is sound but from a newer version of the game
  RunLinkRefusal refusal = RunLinkRefusal::None;  // None exactly when ok
  MissionRecord record;
  std::string error;  // why it was refused, in a player's words; empty when ok
};

// Takes the text after "#run=" only. Every refusal says why; nothing in the text is trusted
// before it is checked.
RunLinkResult UnpackRunLink(const std::string& text);

// Whether the argument is a link to a run or its fragment: "#run=" in it, or "run=" at its start.
bool IsRunLink(const std::string& linkOrFragment);
// The part of a link, a fragment ("#run=..." or "run=...") or a bare text that is the run; the
// whole argument when it names none.
std::string RunTextOf(const std::string& linkOrFragment);
