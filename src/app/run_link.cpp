/*
 * Turns a mission record into link text and back. Packing writes the fields as bytes, appends a
 * CRC, encodes the lot in base64url, then runs the result through the unpacker and gives up the
 * text unless the same record returns. Unpacking goes the other way in stages: characters to
 * bytes, checksum, version, then each field through a Reader, with its limits checked before it is
 * stored. The two directions must change together, since a field written but not read alike makes
 * packing return an empty string.
 */
#include "app/run_link.h"

#include <cstdint>
#include <vector>

#include "app/geometry.h"

namespace {

constexpr int kDifficulties = 5;
constexpr int kCrcBytes = 4;
constexpr int kFixedBytes = 1 + 1 + 4;  // version, difficulty, random state
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from 0 gives all ones or all zeros, so the polynomial is applied
    // only when the bit shifted out was 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    // The cast keeps the low seven bits and the flag that more follow: 300 becomes 0xAC, 0x02.
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Folds the sign into the low bit so small negative numbers stay short: 0, -1, 1, -2 become 0, 1,
// 2, 3.
uint32_t Zigzag(int v) {
  return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v < 0 ? -1 : 0);
}
int Unzigzag(uint32_t v) { return static_cast<int>(v >> 1) ^ -static_cast<int>(v & 1); }

// The inverse of kAlphabet: the two must keep the same order. Any other character, '=' included,
// gives -1.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Reads the bytes in order; the first fault found is the one reported.
struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at;
  // One past the last byte that may be read; the unpacker sets it to where the CRC starts.
  size_t end;
  std::string error;

  bool Byte(uint8_t* v) {
    if (at >= end) return Fail("it is cut short");
    *v = bytes[at++];
    return true;
  }
  bool Varint(uint32_t* v) {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t b = 0;
      if (!Byte(&b)) return false;
      // The fifth byte has room for only the top 4 of 32 bits. A set continuation flag fails here
      // too, so no number runs past five bytes.
      if (shift == 28 && b > 0x0F) return Fail("a number in it is too large");
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        // The shortest form only, so one record has exactly one text.
        if (b == 0 && shift > 0) return Fail("a number in it is not written in its shortest form");
        *v = value;
        return true;
      }
    }
    return Fail("a number in it is too large");
  }
  // Returns false so a caller can fail and leave in one statement.
  bool Fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }
};

RunLinkResult Refuse(const std::string& why) {
  RunLinkResult result;
  result.error = "This link to a shared run is damaged: " + why + ".";
  return result;
}

}  // namespace

std::string PackRunLink(const MissionRecord& record) {
  // Each click takes at least 3 bytes, 4 characters: a record with more could never fit, and is
  // not packed at all.
  if (record.clicks.size() > kMaxRunLinkChars / 4) return "";
  std::vector<uint8_t> bytes;
  bytes.push_back(static_cast<uint8_t>(kRunLinkVersion));
  // A value that does not fit its byte is cut here; the comparison at the end then finds a
  // different record and no link is given.
  bytes.push_back(static_cast<uint8_t>(record.difficulty));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(record.randomState >> (8 * i)));
  PutVarint(bytes, static_cast<uint32_t>(record.passes));
  PutVarint(bytes, static_cast<uint32_t>(record.clicks.size()));
  int previous = 0;
  for (const MissionClick& click : record.clicks) {
    // Storing the gap keeps numbers short: clicks in passes 100 and 130 are written as 100 and 30.
    // Clicks out of order wrap to a huge gap, which the read-back refuses.
    PutVarint(bytes, static_cast<uint32_t>(click.pass - previous));
    PutVarint(bytes, Zigzag(click.x));
    PutVarint(bytes, Zigzag(click.y));
    previous = click.pass;
  }
  const uint32_t crc = Crc32(bytes.data(), bytes.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));

  std::string text;
  // The length rounded up, without padding: 4 bytes take 6 characters, 5 take 7, 6 take 8.
  text.reserve((bytes.size() * 4 + 2) / 3);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const uint32_t group = (uint32_t{bytes[i]} << 16) |
                           (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    // A last group of one byte gives two characters and one of two bytes gives three.
    if (left > 1) text += kAlphabet[(group >> 6) & 63];
    if (left > 2) text += kAlphabet[group & 63];
  }
  // The reader is the one judge of what a link may hold: offered only if it gives it all back.
  const RunLinkResult back = UnpackRunLink(text);
  if (!back.ok || !(back.record == record)) return "";
  return text;
}

RunLinkResult UnpackRunLink(const std::string& text) {
  if (text.empty()) return Refuse("it holds no run");
  if (text.size() > kMaxRunLinkChars) {
    return Refuse("it is longer than " + std::to_string(kMaxRunLinkChars) +
                  " characters, more than any run needs");
  }
  // base64url, strictly: one text per record, so no padding, no spare bits set.
  if (text.size() % 4 == 1) return Refuse("it is cut short");
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  // Holds the bits not yet written out as a byte; `bits` counts them and is below 8 after each
  // character.
  uint32_t group = 0;
  int bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int v = Sextet(text[i]);
    if (v < 0) {
      return Refuse("character " + std::to_string(i + 1) + " cannot be part of a link to a run");
    }
    group = (group << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(group >> bits));
      group &= (1u << bits) - 1;
    }
  }
  // The bits left over after the last whole byte must be zero, or several texts would decode to
  // the same record.
  if (group != 0) return Refuse("its last character is not one a run's link ends in");

  // Ensures the subtraction below cannot wrap and that there is a version byte to read.
  if (bytes.size() < static_cast<size_t>(1 + kCrcBytes)) return Refuse("it is cut short");
  const size_t body = bytes.size() - kCrcBytes;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= uint32_t{bytes[body + i]} << (8 * i);
  // Checked before the version, so a damaged first byte is reported as damage and not as a newer
  // game.
  if (Crc32(bytes.data(), body) != stored) {
    return Refuse("its check digits do not match (a character was changed, or it was cut short)");
  }
  if (bytes[0] > kRunLinkVersion) {
    RunLinkResult result;
    result.newer = true;
    result.error =
        "This link to a shared run is from a newer version of Pulsewake. "
        "Reload the page to get the newest version.";
    return result;
  }
  if (bytes[0] != kRunLinkVersion) return Refuse("it names no version of the game");
  // The 2 is one byte at least for each of the pass and click counts. With this length assured,
  // the Byte calls below cannot fail, so their results are not looked at.
  if (body < static_cast<size_t>(kFixedBytes + 2)) return Refuse("it is cut short");

  MissionRecord record;
  Reader in{bytes, 1, body, {}};
  uint8_t difficulty = 0;
  in.Byte(&difficulty);
  record.difficulty = difficulty;
  if (record.difficulty >= kDifficulties) {
    return Refuse("it asks for difficulty " + std::to_string(record.difficulty) +
                  ", and there are only 0 to 4");
  }
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    in.Byte(&b);
    record.randomState |= uint32_t{b} << (8 * i);
  }
  uint32_t passes = 0, count = 0;
  if (!in.Varint(&passes) || !in.Varint(&count)) return Refuse(in.error);
  // Compared while still unsigned: a huge value turned into an int first could come out negative
  // and pass.
  if (passes > static_cast<uint32_t>(kMaxRunPasses)) {
    return Refuse("its mission lasts longer than " + std::to_string(kMaxRunPasses) +
                  " passes (10 hours)");
  }
  if (passes < static_cast<uint32_t>(kFirstPlayPass)) {
    return Refuse("its mission ends in pass " + std::to_string(passes) +
                  ", before the first pass of play (" + std::to_string(kFirstPlayPass) + ")");
  }
  record.passes = static_cast<int>(passes);
  // Every click takes at least a byte for each of its three numbers.
  if (count > (body - in.at) / 3) return Refuse("it claims more clicks than it holds");
  // The check above bounds this by the bytes really present, so a wrong count cannot ask for a
  // huge allocation.
  record.clicks.reserve(count);
  // Wider than int because a gap can be nearly 2^32; the sum is checked against the mission's end
  // before it is narrowed.
  long long pass = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t delta = 0, zx = 0, zy = 0;
    if (!in.Varint(&delta) || !in.Varint(&zx) || !in.Varint(&zy)) return Refuse(in.error);
    // The first click is exempt, as its gap counts from pass 0 and not from another click.
    if (i > 0 && delta < 2) {
      return Refuse("click " + std::to_string(i + 1) + " follows the one before too closely");
    }
    pass += delta;
    if (pass < kFirstPlayPass) {
      return Refuse("click " + std::to_string(i + 1) + " comes before the first pass of play");
    }
    if (pass > record.passes) {
      return Refuse("click " + std::to_string(i + 1) + " comes after the mission's end");
    }
    const int x = Unzigzag(zx), y = Unzigzag(zy);
    if (x < -kCursorReach || x > kCursorReach || y < -kCursorReach || y > kCursorReach) {
      return Refuse("click " + std::to_string(i + 1) + " lies beyond the cursor's reach");
    }
    record.clicks.push_back({static_cast<int>(pass), x, y});
  }
  if (in.at != body) return Refuse("there is more in it than a run");
  RunLinkResult result;
  result.ok = true;
  result.record = std::move(record);
  return result;
}

// A "#run=" is found anywhere in the text, but a bare "run=" only at its start: "page#run=AB" and
// "run=AB" both give "AB".
std::string RunTextOf(const std::string& link) {
  const std::string mark = "#run=";
  const size_t found = link.find(mark);
  if (found != std::string::npos) return link.substr(found + mark.size());
  if (link.rfind("run=", 0) == 0) return link.substr(4);
  return link;
}
