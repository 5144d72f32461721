/*
 * Turns a mission record into the text of a link and back again. Writing lays the record out as
 * bytes, closes them with a CRC, spells them as base64url and then reads its own text back before
 * offering it. Reading runs DecodeText, ReadFrame and ReadRecord in that order, and each step
 * relies on what the one before has checked. A step reports through a Refusal, and the first one
 * with a code other than None ends the reading and becomes the result. Nothing is kept between
 * calls.
 */
#include "share/run_link.h"

#include <cstdint>
#include <vector>

#include "app/geometry.h"
#include "share/daily.h"
#include "share/run_link_testing.h"

namespace {

// The refusal in ReadRecord spells out "0 to 4" by hand, so its words must change along with this
// number.
constexpr int kDifficulties = 5;
constexpr int kCrcBytes = 4;
constexpr int kHeadBytes = 1 + 4;  // difficulty, random state
// A character's position is its value, so the order must agree with Sextet, which maps the other
// way.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Works bit by bit without a table: 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is mixed in only for a set bit. The ASCII text "123456789" gives
// 0xCBF43926, and no bytes at all give 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// 300 becomes AC 02: the low seven bits with the continuation bit, then the 2 that is left. The
// loop stops as soon as the rest fits in seven bits, so the last of several bytes is never zero,
// which Reader::Varint insists on. Zero itself is one zero byte.
void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Folds the sign into the low bit so that small negative numbers stay short: 0, -1, 1, -2 become
// 0, 1, 2, 3. The shift is done unsigned, so a negative value is no problem for it.
uint32_t Zigzag(int v) {
  return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v < 0 ? -1 : 0);
}
// Undoes Zigzag: 5 gives 2 ^ -1, which is -3. After the shift the value is at most 2^31 - 1, so it
// fits an int.
int Unzigzag(uint32_t v) { return static_cast<int>(v >> 1) ^ -static_cast<int>(v & 1); }

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// A refusal as the result carries it: the code, and the player's words after "damaged: ".
struct Refusal {
  // None means no fault, so a step returns a default Refusal for success.
  RunLinkRefusal code = RunLinkRefusal::None;
  std::string why;
};

// Reads the bytes in order; the first fault found is the one reported.
struct Reader {
  const uint8_t* bytes;
  // The next byte to read; it never passes end, so end - at cannot wrap.
  size_t at;
  size_t end;
  Refusal refusal;

  bool Byte(uint8_t* v) {
    if (at >= end) return Fail(RunLinkRefusal::CutShort, "it is cut short");
    *v = bytes[at++];
    return true;
  }
  // Writes *v only on success, though the position has moved on even after a failure.
  bool Varint(uint32_t* v) {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t b = 0;
      if (!Byte(&b)) return false;
      // The fifth byte has room for just four bits (28 + 4 = 32). Anything above 0x0F would
      // overflow, and that includes a continuation bit asking for a sixth byte.
      if (shift == 28 && b > 0x0F) {
        return Fail(RunLinkRefusal::NumberTooLarge, "a number in it is too large");
      }
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        // The shortest form only, so one record has exactly one text.
        if (b == 0 && shift > 0) {
          return Fail(RunLinkRefusal::NotShortestForm,
                      "a number in it is not written in its shortest form");
        }
        *v = value;
        return true;
      }
    }
    return Fail(RunLinkRefusal::NumberTooLarge, "a number in it is too large");
  }
  // Returns false so that a caller can record the fault and give up in one statement.
  bool Fail(RunLinkRefusal code, const std::string& why) {
    if (refusal.code == RunLinkRefusal::None) refusal = {code, why};
    return false;
  }
};

// ok keeps its default of false and the record stays empty. A newer version gets a sentence of its
// own, so its why is not used.
RunLinkResult Refuse(const Refusal& refusal) {
  RunLinkResult result;
  result.refusal = refusal.code;
  if (refusal.code == RunLinkRefusal::NewerVersion) {
    result.newer = true;
    result.error =
        "This link to a shared run is from a newer version of Pulsewake. "
        "Reload the page to get the newest version.";
  } else {
    result.error = "This link to a shared run is damaged: " + refusal.why + ".";
  }
  return result;
}

// Step one: the text as base64url, strictly (one text per record, so no padding and no spare
// bits set), into bytes.
Refusal DecodeText(const std::string& text, std::vector<uint8_t>* bytes) {
  if (text.empty()) return {RunLinkRefusal::Empty, "it holds no run"};
  if (text.size() > kMaxRunLinkChars) {
    return {RunLinkRefusal::TooLong, "it is longer than " + std::to_string(kMaxRunLinkChars) +
                                         " characters, more than any run needs"};
  }
  // One character left over from the groups of four carries 6 bits, less than a byte, so no whole
  // number of bytes ends that way.
  if (text.size() % 4 == 1) return {RunLinkRefusal::CutShort, "it is cut short"};
  bytes->reserve(text.size() * 3 / 4);
  uint32_t group = 0;
  int bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int v = Sextet(text[i]);
    if (v < 0) {
      return {RunLinkRefusal::BadCharacter,
              "character " + std::to_string(i + 1) + " cannot be part of a link to a run"};
    }
    // group holds just the bits not yet written out. "QQ" is 010000 010000: the first eight bits
    // give 0x41 and four zero bits remain.
    group = (group << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes->push_back(static_cast<uint8_t>(group >> bits));
      // Drops the bits just written, so that after the loop group is nothing but the spare bits of
      // the last character.
      group &= (1u << bits) - 1;
    }
  }
  // "QR" would decode to the same 0x41 as "QQ" but leaves a 1 behind, so it is refused here.
  if (group != 0) {
    return {RunLinkRefusal::BadEnding, "its last character is not one a run's link ends in"};
  }
  return {};
}

// Step two: the frame every version keeps, the version byte first and the CRC last. The CRC is
// checked before the version is trusted, so a damaged link is never taken for a newer one. On
// success *payloadSize is the count of bytes between the two.
Refusal ReadFrame(const std::vector<uint8_t>& bytes, size_t* payloadSize) {
  // Guarantees that body is at least 1, so there is a version byte to read below.
  if (bytes.size() < static_cast<size_t>(1 + kCrcBytes)) {
    return {RunLinkRefusal::CutShort, "it is cut short"};
  }
  const size_t body = bytes.size() - kCrcBytes;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= uint32_t{bytes[body + i]} << (8 * i);
  if (Crc32(bytes.data(), body) != stored) {
    return {RunLinkRefusal::CrcMismatch,
            "its check digits do not match (a character was changed, or it was cut short)"};
  }
  if (bytes[0] > kRunLinkVersion) return {RunLinkRefusal::NewerVersion, ""};
  // Past this line the version is between 1 and kRunLinkVersion, which is why ReadRecord need only
  // ask whether it is 2.
  if (bytes[0] == 0) return {RunLinkRefusal::NoVersion, "it names no version of the game"};
  *payloadSize = body - 1;
  return {};
}

// Step three: the record from the bytes between the version and the CRC (version 2: the day
// first).
Refusal ReadRecord(int version, const uint8_t* payload, size_t size, MissionRecord* out) {
  // Filled in locally and moved to *out after the last check, so a refusal leaves *out untouched.
  MissionRecord record;
  Reader in{payload, 0, size, {}};
  CalendarDate day;
  if (version == 2) {
    uint32_t zigzagDay = 0;
    if (!in.Varint(&zigzagDay)) return in.refusal;
    record.daily = true;
    record.dayNumber = Unzigzag(zigzagDay);
    // Must come before the day is used below to look up its mission and to word a refusal.
    if (!GetDateOfDayNumber(record.dayNumber, &day)) {
      return {RunLinkRefusal::NoSuchDay, "it names a day outside the years " +
                                             std::to_string(kFirstDailyYear) + " to " +
                                             std::to_string(kLastDailyYear)};
    }
  }
  // Seven bytes must remain: one for the difficulty, four for the state and one for each count.
  // That is why the results of the Byte calls below can be ignored.
  if (size - in.at < static_cast<size_t>(kHeadBytes + 2)) {  // and a byte for each count
    return {RunLinkRefusal::CutShort, "it is cut short"};
  }
  uint8_t difficulty = 0;
  in.Byte(&difficulty);
  record.difficulty = difficulty;
  if (record.difficulty >= kDifficulties) {
    return {RunLinkRefusal::NoSuchDifficulty, "it asks for difficulty " +
                                                  std::to_string(record.difficulty) +
                                                  ", and there are only 0 to 4"};
  }
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    in.Byte(&b);
    record.randomState |= uint32_t{b} << (8 * i);
  }
  DailyMission mission;
  // The order of the tests matters: the mission's fields are compared only once GetDailyMission
  // has succeeded.
  if (record.daily && (!GetDailyMission(day, &mission) || mission.difficulty != record.difficulty ||
                       mission.randomState != record.randomState)) {
    return {RunLinkRefusal::NotThatDaysMission,
            "it claims the mission of " + FormatDailyDate(day) + ", and holds another mission"};
  }
  uint32_t passes = 0, count = 0;
  if (!in.Varint(&passes) || !in.Varint(&count)) return in.refusal;
  // Compared while still unsigned; converted to int first, a huge value could turn negative and
  // slip under the limit.
  if (passes > static_cast<uint32_t>(kMaxRunPasses)) {
    return {
        RunLinkRefusal::TooManyPasses,
        "its mission lasts longer than " + std::to_string(kMaxRunPasses) + " passes (10 hours)"};
  }
  if (passes < static_cast<uint32_t>(kFirstPlayPass)) {
    return {RunLinkRefusal::EndsBeforeFirstPass,
            "its mission ends in pass " + std::to_string(passes) +
                ", before the first pass of play (" + std::to_string(kFirstPlayPass) + ")"};
  }
  record.passes = static_cast<int>(passes);
  // Every click takes at least a byte for each of its three numbers.
  if (count > (size - in.at) / 3) {
    return {RunLinkRefusal::MoreClicksThanHeld, "it claims more clicks than it holds"};
  }
  record.clicks.reserve(count);
  // Wider than int because a gap may be anything up to 32 bits, and it is added before the sum is
  // checked against the mission's end.
  long long pass = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t delta = 0, zx = 0, zy = 0;
    if (!in.Varint(&delta) || !in.Varint(&zx) || !in.Varint(&zy)) return in.refusal;
    const std::string click = "click " + std::to_string(i + 1);
    // The first gap is the click's own pass, so it is exempt; gaps 1, 2, 10 stand for passes 1, 3,
    // 13. For the rest this keeps the clicks in strictly rising order, which WatchedMouse needs as
    // it walks the list forward only.
    if (i > 0 && delta < 2) {
      return {RunLinkRefusal::ClicksTooClose, click + " follows the one before too closely"};
    }
    pass += delta;
    if (pass < kFirstPlayPass) {
      return {RunLinkRefusal::ClickBeforeFirstPass, click + " comes before the first pass of play"};
    }
    if (pass > record.passes) {
      return {RunLinkRefusal::ClickAfterEnd, click + " comes after the mission's end"};
    }
    const int x = Unzigzag(zx), y = Unzigzag(zy);
    if (x < -kCursorReach || x > kCursorReach || y < -kCursorReach || y > kCursorReach) {
      return {RunLinkRefusal::ClickBeyondReach, click + " lies beyond the cursor's reach"};
    }
    record.clicks.push_back({static_cast<int>(pass), x, y});
  }
  if (in.at != size) return {RunLinkRefusal::TrailingBytes, "there is more in it than a run"};
  *out = std::move(record);
  return {};
}

}  // namespace

std::string PackRunLink(const MissionRecord& record) {
  // Each click takes at least 3 bytes, 4 characters: a record with more could never fit, and is
  // not packed at all.
  if (record.clicks.size() > kMaxRunLinkChars / 4) return "";
  std::vector<uint8_t> bytes;
  // The day goes between the version and the difficulty, where ReadRecord looks for it.
  if (record.daily) {
    bytes.push_back(2);
    PutVarint(bytes, Zigzag(record.dayNumber));
  } else {
    bytes.push_back(1);
  }
  bytes.push_back(static_cast<uint8_t>(record.difficulty));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(record.randomState >> (8 * i)));
  PutVarint(bytes, static_cast<uint32_t>(record.passes));
  PutVarint(bytes, static_cast<uint32_t>(record.clicks.size()));
  // Starting from 0 makes the first gap the click's own pass, as the reader expects.
  int previous = 0;
  for (const MissionClick& click : record.clicks) {
    // Clicks out of order are not caught here: pass 7 after pass 10 is written as 4294967293,
    // which the reading back below refuses as past the mission's end.
    PutVarint(bytes, static_cast<uint32_t>(click.pass - previous));
    PutVarint(bytes, Zigzag(click.x));
    PutVarint(bytes, Zigzag(click.y));
    previous = click.pass;
  }
  // Taken before its own four bytes are added, so it covers everything from the version byte on.
  const uint32_t crc = Crc32(bytes.data(), bytes.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));

  std::string text;
  // Rounds up: 4 bytes need 6 characters, 5 need 7.
  text.reserve((bytes.size() * 4 + 2) / 3);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Bytes past the end count as zero, so the spare bits of the last character are zero, as
    // DecodeText demands.
    const uint32_t group = (uint32_t{bytes[i]} << 16) |
                           (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    if (left > 1) text += kAlphabet[(group >> 6) & 63];
    if (left > 2) text += kAlphabet[group & 63];
  }
  // The reader is the one judge of what a link may hold: offered only if it gives it all back.
  const RunLinkResult back = UnpackRunLink(text);
  // This also enforces kMaxRunLinkChars, since DecodeText refuses a text that is too long.
  if (!back.ok || !(back.record == record)) return "";
  return text;
}

RunLinkResult UnpackRunLink(const std::string& text) {
  std::vector<uint8_t> bytes;
  Refusal refusal = DecodeText(text, &bytes);
  if (refusal.code != RunLinkRefusal::None) return Refuse(refusal);
  size_t payloadSize = 0;
  refusal = ReadFrame(bytes, &payloadSize);
  if (refusal.code != RunLinkRefusal::None) return Refuse(refusal);
  RunLinkResult result;
  // bytes[0] is known to exist and to be a version this code reads only because ReadFrame has
  // succeeded.
  refusal = ReadRecord(bytes[0], bytes.data() + 1, payloadSize, &result.record);
  if (refusal.code != RunLinkRefusal::None) return Refuse(refusal);
  result.ok = true;
  return result;
}

const char* RunLinkRefusalName(RunLinkRefusal refusal) {
  // Without a default case, compilers can warn when a new enumerator is not handled here.
  switch (refusal) {
    case RunLinkRefusal::None: return "";
    case RunLinkRefusal::Empty: return "Empty";
    case RunLinkRefusal::TooLong: return "TooLong";
    case RunLinkRefusal::CutShort: return "CutShort";
    case RunLinkRefusal::BadCharacter: return "BadCharacter";
    case RunLinkRefusal::BadEnding: return "BadEnding";
    case RunLinkRefusal::CrcMismatch: return "CrcMismatch";
    case RunLinkRefusal::NewerVersion: return "NewerVersion";
    case RunLinkRefusal::NoVersion: return "NoVersion";
    case RunLinkRefusal::NoSuchDay: return "NoSuchDay";
    case RunLinkRefusal::NotThatDaysMission: return "NotThatDaysMission";
    case RunLinkRefusal::NoSuchDifficulty: return "NoSuchDifficulty";
    case RunLinkRefusal::NumberTooLarge: return "NumberTooLarge";
    case RunLinkRefusal::NotShortestForm: return "NotShortestForm";
    case RunLinkRefusal::TooManyPasses: return "TooManyPasses";
    case RunLinkRefusal::EndsBeforeFirstPass: return "EndsBeforeFirstPass";
    case RunLinkRefusal::MoreClicksThanHeld: return "MoreClicksThanHeld";
    case RunLinkRefusal::ClicksTooClose: return "ClicksTooClose";
    case RunLinkRefusal::ClickBeforeFirstPass: return "ClickBeforeFirstPass";
    case RunLinkRefusal::ClickAfterEnd: return "ClickAfterEnd";
    case RunLinkRefusal::ClickBeyondReach: return "ClickBeyondReach";
    case RunLinkRefusal::TrailingBytes: return "TrailingBytes";
  }
  return "";
}

uint32_t RunLinkCrc32(const uint8_t* data, size_t size) { return Crc32(data, size); }

namespace {

// Where the run's text starts in a link or its fragment; npos when it names no run.
size_t RunTextStart(const std::string& link) {
  const std::string mark = "#run=";
  // In "page#run=AB" the mark is found at 4, so the text starts at 9. A link ending in the mark
  // still counts as a run, with an empty text that UnpackRunLink refuses as Empty.
  const size_t found = link.find(mark);
  if (found != std::string::npos) return found + mark.size();
  // Searching backwards from position 0 tests the very start only, so "run=" further on is not
  // taken for a mark.
  if (link.rfind("run=", 0) == 0) return 4;
  return std::string::npos;
}

}  // namespace

bool IsRunLink(const std::string& link) { return RunTextStart(link) != std::string::npos; }

std::string RunTextOf(const std::string& link) {
  const size_t start = RunTextStart(link);
  return start == std::string::npos ? link : link.substr(start);
}
