// A mission's record: kept as the mission is played without changing a pass of it, packed into a
// link's text and back, refused with a reason when the text is damaged, and watched to the very
// same mission, with the player's mouse ignored until the result shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/geometry.h"
#include "app/random.h"
#include "app/shell.h"
#include "assets/assets.h"
#include "driver/replay.h"
#include "input/mouse.h"
#include "mission/flow.h"
#include "mission/player.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/web/page_contract.h"
#include "results/score.h"
#include "scenes/scene_controller.h"
#include "share/daily.h"
#include "share/record.h"
#include "share/run_link.h"
#include "share/run_link_testing.h"
#include "share/watch.h"

namespace {

const std::string kData = std::string(PULSEWAKE_SOURCE_DIR) + "/tests/data/";

// The text of raw bytes, written here independently of the game's packer, with the closing
// CRC-32 the format asks for: so a test can say exactly what a hand-made link holds.
uint32_t Crc(const std::vector<uint8_t>& bytes) {
  uint32_t table[256];
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string Text(std::vector<uint8_t> bytes, bool withCrc = true) {
  if (withCrc) {
    const uint32_t crc = Crc(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  }
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t bits = 0;
  uint32_t acc = 0;
  for (uint8_t b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += abc[(acc >> bits) & 63];
    }
  }
  if (bits > 0) out += abc[(acc << (6 - bits)) & 63];
  return out;
}

// Version 1's fixed head: version, difficulty, random state 0x04030201.
std::vector<uint8_t> Head(int difficulty = 1) {
  return {1, static_cast<uint8_t>(difficulty), 1, 2, 3, 4};
}

// Version 2's head for the mission of 2026-12-17 (day 20804, zigzag varint 88 C5 02): Hard, state
// 0xAC9BC646, as that day's mission is.
std::vector<uint8_t> DayHead(int difficulty = 2, uint8_t stateLow = 0x46) {
  return {2, 0x88, 0xC5, 0x02, static_cast<uint8_t>(difficulty), stateLow, 0xC6, 0x9B, 0xAC};
}

MissionRecord DailyRecord(const char* date, int passes, std::vector<MissionClick> clicks) {
  CalendarDate day;
  DailyMission mission;
  EXPECT_TRUE(ReadDailyDate(date, &day) && GetDailyMission(day, &mission)) << date;
  MissionRecord r;
  r.difficulty = mission.difficulty;
  r.randomState = mission.randomState;
  r.daily = true;
  r.dayNumber = GetDayNumber(day);
  r.passes = passes;
  r.clicks = std::move(clicks);
  return r;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

MissionRecord Record(int difficulty, uint32_t state, int passes, std::vector<MissionClick> clicks) {
  MissionRecord r;
  r.difficulty = difficulty;
  r.randomState = state;
  r.passes = passes;
  r.clicks = std::move(clicks);
  return r;
}

// The bytes of a record's link, written here from the format alone (the game's packer is what
// is tested against it).
std::vector<uint8_t> BytesOf(const MissionRecord& r) {
  std::vector<uint8_t> out = {1, static_cast<uint8_t>(r.difficulty)};
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(r.randomState >> (8 * i)));
  auto varint = [&out](uint64_t v) {
    for (; v >= 128; v /= 128) out.push_back(static_cast<uint8_t>(128 + v % 128));
    out.push_back(static_cast<uint8_t>(v));
  };
  auto zigzag = [](int v) { return v >= 0 ? 2 * uint64_t(v) : 2 * uint64_t(-int64_t{v}) - 1; };
  varint(static_cast<uint64_t>(r.passes));
  varint(r.clicks.size());
  int before = 0;
  for (const MissionClick& c : r.clicks) {
    varint(static_cast<uint64_t>(c.pass - before));
    varint(zigzag(c.x));
    varint(zigzag(c.y));
    before = c.pass;
  }
  return out;
}

MissionRecord ManyClicks() {
  std::vector<MissionClick> clicks;
  for (int i = 0; i < 300; ++i)
    clicks.push_back({5 + 2 * i + (i % 7) * 40 * (i % 2), i * 3 % 640, 479 - i % 480});
  // Passes rise strictly with gaps of at least 2.
  int pass = 0;
  for (MissionClick& c : clicks) c.pass = pass += 2 + (c.pass % 37);
  return Record(4, 0xDEADBEEFu, pass + 10, clicks);
}

TEST(RunLink, EveryKindOfRecordComesBackExactly) {
  const std::vector<MissionRecord> records = {
      Record(0, 0, kFirstPlayPass, {}),  // no clicks, caught at once
      Record(1, 12345, 900, {{kFirstPlayPass, 320, 240}}),  // a click in the very first play pass
      Record(2, 0xFFFFFFFFu, kMaxRunPasses, {{kMaxRunPasses, 639, 479}}),  // the longest mission
      Record(3, 0x80000000u, 50,
             {{10, -kCursorReach, kCursorReach}, {12, kCursorReach, -kCursorReach}}),
      Record(4, 7, 5000, {{3, 0, 0}, {5, -1, -1}, {4999, 1, 1}}),
      ManyClicks(),
      // Missions of the day, the first and last days the rule has among them.
      DailyRecord("2026-12-17", 900, {{5, 10, 20}}),
      DailyRecord("0001-01-01", kFirstPlayPass, {}),
      DailyRecord("9999-12-31", 40, {{39, -5, 479}}),
  };
  for (const MissionRecord& record : records) {
    const std::string text = PackRunLink(record);
    SCOPED_TRACE(text);
    for (char c : text) {
      ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
    }
    const RunLinkResult back = UnpackRunLink(text);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.refusal, RunLinkRefusal::None);
    EXPECT_TRUE(back.record == record);
    EXPECT_EQ(back.record.clicks.size(), record.clicks.size());
    // One record, one text.
    EXPECT_EQ(PackRunLink(back.record), text);
  }
  // The format as written down: a hand-made text of it reads as the record it describes.
  const RunLinkResult made =
      UnpackRunLink(Text(Cat(Head(2), {0x90, 0x03, 1, 0x05, 0x80, 0x0A, 0x03})));
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_TRUE(made.record == Record(2, 0x04030201u, 400, {{5, 640, -2}})) << made.record.passes;
  const RunLinkResult daily =
      UnpackRunLink(Text(Cat(DayHead(), {0x90, 0x03, 1, 0x05, 0x80, 0x0A, 0x03})));
  ASSERT_TRUE(daily.ok) << daily.error;
  EXPECT_TRUE(daily.record == DailyRecord("2026-12-17", 400, {{5, 640, -2}}));
  // Other runs keep version 1, so their links are what they always were.
  EXPECT_EQ(PackRunLink(Record(2, 0x04030201u, 400, {{5, 640, -2}})),
            Text(Cat(Head(2), {0x90, 0x03, 1, 0x05, 0x80, 0x0A, 0x03})));
  // A few dozen clicks make a few hundred characters.
  std::vector<MissionClick> dozens;
  for (int i = 0; i < 40; ++i) dozens.push_back({20 + 17 * i, 600 - i, 200 + 3 * i});
  EXPECT_LT(PackRunLink(Record(1, 99, 800, dozens)).size(), 400u);
}

TEST(RunLink, TheLinkItsFragmentAndTheBareTextAllNameTheRun) {
  const struct {
    const char* argument;
    bool link;  // a link or a fragment, not a bare text (nor a recording's file name)
    const char* text;
  } cases[] = {
      {"https://example.org/game/index.html#run=AbC-_", true, "AbC-_"},
      {"#run=AbC", true, "AbC"},
      {"run=AbC", true, "AbC"},
      {"#run=", true, ""},
      {"AbC", false, "AbC"},
      {"tests/data/run=1.replay", false, "tests/data/run=1.replay"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRunLink(c.argument), c.link) << c.argument;
    EXPECT_EQ(RunTextOf(c.argument), c.text) << c.argument;
  }
}

TEST(RunLink, TheCrcIsZlibs) {
  const std::string check = "123456789";
  EXPECT_EQ(RunLinkCrc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()),
            0xCBF43926u);
  EXPECT_EQ(RunLinkCrc32(nullptr, 0), 0u);
  // Against the table-driven one the hand-made texts close with, over every byte value.
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(255 - b));
  EXPECT_EQ(RunLinkCrc32(all.data(), all.size()), Crc(all));
}

std::string NameOf(RunLinkRefusal refusal) {
  const char* name = RunLinkRefusalName(refusal);
  return *name ? name : std::to_string(static_cast<int>(refusal));
}

// Every refusal is told to the player as a sentence of its own.
void ExpectAPlayersSentence(const RunLinkResult& result, const std::string& text) {
  const std::string opening = result.newer ? "This link to a shared run is from a newer version"
                                           : "This link to a shared run is damaged: ";
  EXPECT_EQ(result.error.rfind(opening, 0), 0u) << text << ": " << result.error;
  EXPECT_GT(result.error.size(), opening.size() + 1) << text;
  EXPECT_EQ(result.error.back(), '.') << text << ": " << result.error;
}

// Refused with that reason, and so told to the page: its code and the player's words.
void ExpectRefused(const std::string& text, RunLinkRefusal why) {
  const RunLinkResult result = UnpackRunLink(text);
  EXPECT_FALSE(result.ok) << text;
  EXPECT_EQ(NameOf(result.refusal), NameOf(why)) << text << ": " << result.error;
  EXPECT_EQ(result.newer, why == RunLinkRefusal::NewerVersion) << text;
  ExpectAPlayersSentence(result, text);
  EXPECT_EQ(pulsewake_run_open(text.c_str()), result.newer ? -2 : -1) << text;
  EXPECT_STREQ(pulsewake_run_refusal(), RunLinkRefusalName(why)) << text;
  EXPECT_EQ(pulsewake_run_error(), result.error) << text;
}

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The refusal of a sound text with its last character c, where that character leaves `spare`
// bits over (4 or 2 when the text's length is 2 or 3 past a multiple of 4, else 0): set ones
// make an ending no text has, and otherwise the bytes no longer match their CRC.
RunLinkRefusal LastCharacterRefusal(char c, int spare) {
  const size_t v = kAlphabet.find(c);
  if (v == std::string::npos) return RunLinkRefusal::BadCharacter;
  return (v & ((1u << spare) - 1)) != 0 ? RunLinkRefusal::BadEnding : RunLinkRefusal::CrcMismatch;
}

int SpareBits(size_t length) { return length % 4 == 2 ? 4 : length % 4 == 3 ? 2 : 0; }

TEST(RunLink, EveryChangedOrCutTextIsRefusedWithItsReason) {
  // Each character changed to every other one a link may hold, and to a few it may not; in the
  // long text each to its neighbour in the alphabet only, to keep the test quick.
  const std::string every =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_=+/ .%";
  const struct {
    MissionRecord record;
    bool everyOther;
  } texts[] = {{Record(1, 77, 1200, {{30, 600, 240}, {60, 630, 100}}), true},
               {ManyClicks(), false}};
  for (const auto& t : texts) {
    const std::string text = PackRunLink(t.record);
    for (size_t i = 0; i < text.size(); ++i) {
      const size_t at = every.find(text[i]);
      const std::string others = t.everyOther ? every : std::string(1, every[(at + 1) % 64]);
      for (char c : others) {
        if (c == text[i]) continue;
        std::string changed = text;
        changed[i] = c;
        const RunLinkResult result = UnpackRunLink(changed);
        ASSERT_FALSE(result.ok) << "character " << i << " as " << c;
        // Never taken for a newer game's link: the CRC is checked before the version is read.
        const RunLinkRefusal expected =
            LastCharacterRefusal(c, i + 1 == text.size() ? SpareBits(text.size()) : 0);
        ASSERT_EQ(NameOf(result.refusal), NameOf(expected))
            << "character " << i << " as " << c << ": " << result.error;
        ASSERT_FALSE(result.newer);
      }
    }
    // Cut at every length, and one character too many.
    for (size_t n = 0; n < text.size(); ++n) {
      const RunLinkResult result = UnpackRunLink(text.substr(0, n));
      ASSERT_FALSE(result.ok) << "cut to " << n;
      if (n == 0) {
        ASSERT_EQ(result.refusal, RunLinkRefusal::Empty);
      } else if (n % 4 == 1) {
        ASSERT_EQ(result.refusal, RunLinkRefusal::CutShort) << "cut to " << n;
      } else {
        ASSERT_TRUE(result.refusal == RunLinkRefusal::CutShort ||
                    result.refusal == RunLinkRefusal::BadEnding ||
                    result.refusal == RunLinkRefusal::CrcMismatch)
            << "cut to " << n << ": " << NameOf(result.refusal);
      }
      ASSERT_FALSE(result.newer);
    }
    ExpectRefused(text + "A",
                  text.size() % 4 == 0 ? RunLinkRefusal::CutShort : RunLinkRefusal::CrcMismatch);
  }
}

TEST(RunLink, TextsThatAskForTooMuchOrAreOfAnotherVersionAreRefused) {
  using R = RunLinkRefusal;
  struct Case {
    std::string text;
    RunLinkRefusal why;
  };
  const std::vector<uint8_t> oneClick = {0x64, 1,    10,  0x80,
                                         0x05, 0x80, 0x04};  // end 100, (10, 320, 256)
  const Case cases[] = {
      {"", R::Empty},
      {std::string(kMaxRunLinkChars + 1, 'A'), R::TooLong},
      {"AQ==", R::BadCharacter},
      {Text(Cat(Head(), oneClick)) + "=", R::BadCharacter},
      {Text(Cat(Head(), oneClick)).insert(3, " "), R::BadCharacter},
      {Text(Cat({3, 1, 1, 2, 3, 4}, oneClick)), R::NewerVersion},
      {Text({9}), R::NewerVersion},  // a later format may hold anything at all
      {Text(Cat({0, 1, 1, 2, 3, 4}, oneClick)), R::NoVersion},
      // A mission of the day's: a day the rule has not, or another mission than the day's.
      {Text(Cat({2, 0xC2, 0x82, 0xE6, 0x02, 1, 1, 2, 3, 4}, oneClick)), R::NoSuchDay},
      {Text(Cat({2, 0xF5, 0xE4, 0x57, 0, 1, 2, 3, 4}, oneClick)), R::NoSuchDay},
      {Text(Cat(DayHead(1), oneClick)), R::NotThatDaysMission},
      {Text(Cat(DayHead(2, 0x47), oneClick)), R::NotThatDaysMission},
      {Text(Cat(DayHead(7), oneClick)), R::NoSuchDifficulty},
      {Text({2, 0x88, 0xC5}), R::CutShort},
      {Text(DayHead()), R::CutShort},
      {Text(Cat(Head(), oneClick), false), R::CrcMismatch},
      {Text(Cat(Head(5), oneClick)), R::NoSuchDifficulty},
      {Text(Cat(Head(255), oneClick)), R::NoSuchDifficulty},
      // 1080001 passes: one more than ten hours.
      {Text(Cat(Head(), {0xC1, 0xF5, 0x41, 0})), R::TooManyPasses},
      {Text(Cat(Head(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0})), R::TooManyPasses},
      {Text(Cat(Head(), {0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0})), R::NumberTooLarge},
      {Text(Cat(Head(), {0x80, 0x00, 0})), R::NotShortestForm},
      {Text(Cat(Head(), {0x64, 2, 10, 0x80, 0x05, 0x80, 0x04})), R::MoreClicksThanHeld},
      {Text(Cat(Head(), {0x64, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})), R::MoreClicksThanHeld},
      {Text(Cat(Head(), {0x64, 1, 101, 0, 0})), R::ClickAfterEnd},
      // Play passes count from 1, as the game counts them: nothing happens in a pass 0.
      {"AQAAAAAAAAD334ip", R::EndsBeforeFirstPass},
      {Text(Cat(Head(), {0, 0})), R::EndsBeforeFirstPass},
      {Text(Cat(Head(), {0x64, 1, 0, 0, 0})), R::ClickBeforeFirstPass},
      {Text(Cat(Head(), {0x64, 2, 0, 0, 0, 2, 0, 0})), R::ClickBeforeFirstPass},
      {Text(Cat(Head(), {0x64, 2, 10, 0, 0, 1, 0, 0})), R::ClicksTooClose},
      {Text(Cat(Head(), {0x64, 2, 10, 0, 0, 0, 0, 0})), R::ClicksTooClose},
      // 2000001 zigzagged is -1000001: one pixel beyond the reach, on either axis.
      {Text(Cat(Head(), {0x64, 1, 10, 0x81, 0x89, 0x7A, 0})), R::ClickBeyondReach},
      {Text(Cat(Head(), {0x64, 1, 10, 0, 0x82, 0x89, 0x7A})), R::ClickBeyondReach},
      {Text(Cat(Cat(Head(), oneClick), {0})), R::TrailingBytes},
      {Text(Cat(Head(), {0x64, 1, 10, 0, 0x80})), R::CutShort},
      {Text({1, 1, 1, 2, 3}), R::CutShort},
  };
  for (const Case& c : cases) ExpectRefused(c.text, c.why);
  // The text the cases change is itself sound: what they change is what is refused, and the page
  // is told no refusal after one.
  const RunLinkResult sound = UnpackRunLink(Text(Cat(Head(), oneClick)));
  ASSERT_TRUE(sound.ok) << sound.error;
  EXPECT_EQ(pulsewake_run_open(Text(Cat(Head(), oneClick)).c_str()), 1);
  EXPECT_STREQ(pulsewake_run_refusal(), "");
  EXPECT_STREQ(pulsewake_run_error(), "");
  EXPECT_TRUE(sound.record == Record(1, 0x04030201u, 100, {{10, 320, 256}}));
  EXPECT_TRUE(UnpackRunLink(Text(Cat(Head(), {0x64, 2, 10, 0, 0, 2, 0, 0}))).ok);
  EXPECT_TRUE(UnpackRunLink(Text(Cat(Head(), {1, 1, 1, 0, 0}))).ok);  // all in the first pass
  EXPECT_TRUE(
      UnpackRunLink(Text(Cat(Head(), {0x64, 1, 100, 0x80, 0x89, 0x7A, 0xFF, 0x88, 0x7A}))).ok);
}

// The page tells refusals apart by their codes: one a refusal, each a word of its own (the
// enumerator's name), none for a sound text or a value that is no refusal.
TEST(RunLink, EveryRefusalHasACodeOfItsOwn) {
  constexpr int kLast = static_cast<int>(RunLinkRefusal::TrailingBytes);
  std::vector<std::string> seen;
  for (int i = 1; i <= kLast; ++i) {
    const std::string code = RunLinkRefusalName(static_cast<RunLinkRefusal>(i));
    ASSERT_FALSE(code.empty()) << "refusal " << i;
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](char c) {
      return std::isalpha(static_cast<unsigned char>(c));
    })) << code;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(code[0]))) << code;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), code), 0) << code;
    seen.push_back(code);
  }
  EXPECT_STREQ(RunLinkRefusalName(RunLinkRefusal::None), "");
  EXPECT_STREQ(RunLinkRefusalName(static_cast<RunLinkRefusal>(kLast + 1)), "");
  EXPECT_STREQ(RunLinkRefusalName(RunLinkRefusal::CrcMismatch), "CrcMismatch");
}

TEST(RunLink, ARefusalTellsThePlayerTheLimitOrThePlaceThatIsWrong) {
  const std::vector<uint8_t> oneClick = {0x64, 1, 10, 0x80, 0x05, 0x80, 0x04};
  const struct {
    std::string text;
    std::string words;
  } cases[] = {
      {"", "This link to a shared run is damaged: it holds no run."},
      {std::string(kMaxRunLinkChars + 1, 'A'),
       "damaged: it is longer than 32768 characters, more than any run needs."},
      {Text(Cat(Head(), oneClick)).insert(3, " "),
       "damaged: character 4 cannot be part of a link to a run."},
      {Text(Cat({3, 1, 1, 2, 3, 4}, oneClick)),
       "This link to a shared run is from a newer version of Pulsewake. "
       "Reload the page to get the newest version."},
      {Text(Cat(Head(5), oneClick)), "it asks for difficulty 5, and there are only 0 to 4."},
      {Text(Cat(DayHead(1), oneClick)),
       "it claims the mission of 2026-12-17, and holds another mission."},
      {Text(Cat({2, 0xC2, 0x82, 0xE6, 0x02, 1, 1, 2, 3, 4}, oneClick)),
       "it names a day outside the years 1 to 9999."},
      {Text(Cat(Head(255), oneClick)), "it asks for difficulty 255, and there are only 0 to 4."},
      {Text(Cat(Head(), {0xC1, 0xF5, 0x41, 0})),
       "its mission lasts longer than 1080000 passes (10 hours)."},
      {"AQAAAAAAAAD334ip", "its mission ends in pass 0, before the first pass of play (1)."},
      {Text(Cat(Head(), {0x64, 2, 10, 0, 0, 1, 0, 0})),
       "click 2 follows the one before too closely."},
      {Text(Cat(Head(), {0x64, 2, 0, 0, 0, 2, 0, 0})),
       "click 1 comes before the first pass of play."},
      {Text(Cat(Head(), {0x64, 2, 10, 0, 0, 91, 0, 0})), "click 2 comes after the mission's end."},
      {Text(Cat(Head(), {0x64, 1, 10, 0, 0x82, 0x89, 0x7A})),
       "click 1 lies beyond the cursor's reach."},
  };
  for (const auto& c : cases) {
    const RunLinkResult result = UnpackRunLink(c.text);
    ExpectAPlayersSentence(result, c.text);
    const size_t tail = std::min(result.error.size(), c.words.size());
    EXPECT_EQ(result.error.substr(result.error.size() - tail), c.words);
  }
}

TEST(RunLink, AStrayCharacterAfterASoundLinkOfAnyLengthIsRefused) {
  // Sound texts end 0, 2 or 3 characters past a multiple of 4; after each any character, 'A'
  // above all (it adds only zero bits), makes a second text of one run unless it is refused.
  std::vector<MissionClick> clicks;
  bool lengthSeen[4] = {};
  for (int n = 0; n < 6; ++n) {
    const std::string text = PackRunLink(Record(1, 77, 1200, clicks));
    ASSERT_TRUE(UnpackRunLink(text).ok) << text;
    lengthSeen[text.size() % 4] = true;
    for (char c : kAlphabet) {
      const RunLinkResult result = UnpackRunLink(text + c);
      EXPECT_FALSE(result.ok) << text << " + " << c << " (length " << text.size() << ")";
      // A whole sextet more: cut short after a text of whole groups, else the new last
      // character's spare bits, else a byte more than the CRC covers.
      const RunLinkRefusal expected = text.size() % 4 == 0
                                          ? RunLinkRefusal::CutShort
                                          : LastCharacterRefusal(c, SpareBits(text.size() + 1));
      EXPECT_EQ(NameOf(result.refusal), NameOf(expected))
          << text << " + " << c << ": " << result.error;
    }
    clicks.push_back({30 + 40 * n, 600 - 7 * n, 100 + n});
  }
  EXPECT_TRUE(lengthSeen[0] && lengthSeen[2] && lengthSeen[3]);
}

TEST(RunLink, ARecordIsOfferedAsALinkExactlyWhenItsReaderTakesItBack) {
  // Records the reader refuses, each beside the sound one it changes: none is offered.
  const MissionRecord sound = Record(2, 5, 300, {{1, 320, 240}, {3, 0, 0}, {300, 639, 479}});
  ASSERT_EQ(PackRunLink(sound), Text(BytesOf(sound)));
  struct Unsound {
    const char* what;
    void (*change)(MissionRecord&);
  };
  const Unsound unsound[] = {
      {"difficulty 5", [](MissionRecord& r) { r.difficulty = 5; }},
      {"difficulty -1", [](MissionRecord& r) { r.difficulty = -1; }},
      {"ends in pass 0", [](MissionRecord& r) { r = Record(2, 5, 0, {}); }},
      {"ends in a negative pass", [](MissionRecord& r) { r = Record(2, 5, -1, {}); }},
      {"longer than ten hours", [](MissionRecord& r) { r.passes = kMaxRunPasses + 1; }},
      {"lasts for ever", [](MissionRecord& r) { r.passes = INT32_MAX; }},
      {"a click in pass 0", [](MissionRecord& r) { r.clicks[0].pass = 0; }},
      {"a click in a negative pass", [](MissionRecord& r) { r.clicks[0].pass = -4; }},
      {"clicks one pass apart", [](MissionRecord& r) { r.clicks[1].pass = 2; }},
      {"clicks out of order", [](MissionRecord& r) { r.clicks[1].pass = 400; }},
      {"a click after the end", [](MissionRecord& r) { r.passes = 299; }},
      {"a cursor beyond reach", [](MissionRecord& r) { r.clicks[1].x = kCursorReach + 1; }},
      {"a cursor beyond reach", [](MissionRecord& r) { r.clicks[2].y = -kCursorReach - 1; }},
      {"far more clicks than fit",
       [](MissionRecord& r) {
         r.clicks.clear();
         for (int i = 0; i < 100000; ++i) r.clicks.push_back({1 + 2 * i, 1, 1});
         r.passes = 200000;
       }},
  };
  for (const Unsound& u : unsound) {
    MissionRecord r = sound;
    u.change(r);
    EXPECT_EQ(PackRunLink(r), "") << u.what;
  }

  // At the length limit: clicks on the picture (5 bytes each), in its corner (3) and as far off
  // it as a cursor counts (7), in short and in ten-hour missions. Up to the limit the link is the
  // format's text; past it, none.
  struct Family {
    int passes;
    int x, y;
  };
  for (const Family f : {Family{0, 600, 400}, Family{kMaxRunPasses, 600, 400}, Family{0, 1, 2},
                         Family{kMaxRunPasses, -kCursorReach, kCursorReach}}) {
    SCOPED_TRACE(std::to_string(f.x) + ", " + std::to_string(f.y));
    auto record = [&f](int clicks) {
      MissionRecord r = Record(3, 9, std::max(f.passes, 2 * clicks), {});
      for (int i = 1; i <= clicks; ++i) r.clicks.push_back({2 * i - 1, f.x, f.y});
      return r;
    };
    auto fits = [&record](int clicks) {
      return Text(BytesOf(record(clicks))).size() <= kMaxRunLinkChars;
    };
    // The most clicks whose text fits, found from the format's text alone.
    int most = 1, tooMany = 9000;
    ASSERT_TRUE(fits(most));
    ASSERT_FALSE(fits(tooMany));
    while (tooMany - most > 1) {
      const int mid = (most + tooMany) / 2;
      (fits(mid) ? most : tooMany) = mid;
    }
    for (int n : {1, most - 1, most}) {
      const MissionRecord r = record(n);
      const std::string link = PackRunLink(r);
      EXPECT_EQ(link, Text(BytesOf(r))) << n << " clicks";
      EXPECT_TRUE(UnpackRunLink(link).record == r) << n << " clicks";
    }
    for (int n : {most + 1, most + 2}) EXPECT_EQ(PackRunLink(record(n)), "") << n << " clicks";
  }
}

// The stored recordings, with the record kept as they play.
TEST(MissionRecordKept, StoredRecordingsKeepTheirChecksumsAndRecordEachMission) {
  for (const char* name : {"easy_clear.replay", "cycle.replay"}) {
    SCOPED_TRACE(name);
    const Replay replay = LoadReplay(kData + name);
    ASSERT_EQ(replay.error, "");
    ASSERT_TRUE(replay.hasChecksum);
    std::vector<MissionRecord> records;
    bool complete = false;
    PlayReplay(replay, [&] {
      // Taken as each result screen opens, before a click can start the next game.
      if (IsMissionRecordComplete() && !complete) records.push_back(GetMissionRecord());
      complete = IsMissionRecordComplete();
    });
    EXPECT_EQ(headless::RunChecksum(), replay.checksum);
    ASSERT_FALSE(records.empty());
    const MissionRecord& first = records.front();
    EXPECT_GT(first.clicks.size(), 10u);
    for (size_t i = 1; i < first.clicks.size(); ++i)
      EXPECT_GE(first.clicks[i].pass - first.clicks[i - 1].pass, 2);
    EXPECT_LE(first.clicks.back().pass, first.passes);
  }
}

// What a pass drew and played (every platform call but the pacing's sleep, which depends on the
// clock of the run and not on the mission).
uint64_t PictureAndSound() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ static_cast<uint8_t>(v >> (8 * i))) * 1099511628211ull;
  };
  for (const headless::Record& r : headless::PassRecords()) {
    if (r.call == headless::Call::Sleep) continue;
    for (int64_t v : {static_cast<int64_t>(r.call), int64_t{r.x}, int64_t{r.y}, int64_t{r.x2},
                      int64_t{r.y2}, int64_t{r.radius}, int64_t{r.value}, int64_t{r.handle},
                      int64_t{r.color}, int64_t{r.flag}}) {
      mix(v);
    }
    for (char c : r.text) mix(c);
  }
  return h;
}

// Plays the recorded clear to its result and keeps the mission's record and each mission pass's
// picture (checksum), from its first pass to its result's first.
struct Played {
  MissionRecord record;
  std::vector<uint64_t> missionPasses;
  MissionOutcome outcome;
};

Played PlayStored() {
  Played played;
  const Replay replay = LoadReplay(kData + "easy_clear.replay");
  SceneId running = SceneId::Logo;  // the scene of the pass just played
  PlayReplay(replay, [&] {
    if (running == SceneId::Mission) played.missionPasses.push_back(PictureAndSound());
    running = GetScene();
    if (IsMissionRecordComplete()) played.record = GetMissionRecord();
  });
  played.outcome = GetMissionOutcome();
  return played;
}

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(4242); }
};

TEST_F(WatchTest, AWatchedRecordPlaysTheSameMissionPassForPassAndTheSameResult) {
  const Played original = PlayStored();
  ASSERT_EQ(original.outcome.cleared, 1);
  const RunLinkResult link = UnpackRunLink(PackRunLink(original.record));
  ASSERT_TRUE(link.ok) << link.error;

  // Another clock: the link alone sets the mission.
  headless::Reset(999);
  StartGame(false);
  StartWatching(link.record);
  std::vector<uint64_t> watched;
  for (int pass = 0; pass < 3000 && GetScene() != SceneId::Result; ++pass) {
    // The player clicks all over the field meanwhile: none of it may count.
    headless::SetMouse(pass % 3 == 0 ? 1 : 0, (pass * 37) % 640, (pass * 11) % 480);
    ASSERT_TRUE(IsWatching());
    PumpFrameAndWait();
    watched.push_back(PictureAndSound());
  }
  ASSERT_EQ(GetScene(), SceneId::Result);
  EXPECT_TRUE(GetMissionRecord() == original.record);
  EXPECT_EQ(GetMissionOutcome().score, original.outcome.score);
  EXPECT_EQ(GetMissionOutcome().moves, original.outcome.moves);
  EXPECT_EQ(GetMissionOutcome().clearSeconds, original.outcome.clearSeconds);
  EXPECT_EQ(GetMissionOutcome().rankIndex, original.outcome.rankIndex);
  ASSERT_EQ(watched.size(), original.missionPasses.size());
  for (size_t i = 0; i < watched.size(); ++i)
    ASSERT_EQ(watched[i], original.missionPasses[i]) << "mission pass " << i;

  // The result shows: the player has the mouse again, and a click goes on as in any game.
  PumpFrameAndWait();
  headless::SetMouse(0, 320, 240);
  PumpFrameAndWait();
  EXPECT_FALSE(IsWatching());
  headless::SetMouse(1, 320, 240);
  PumpFrameAndWait();
  headless::SetMouse(0, 320, 240);
  PumpFrameAndWait();
  headless::SetMouse(1, 320, 240);
  PumpFrameAndWait();
  headless::SetMouse(0, 320, 240);
  PumpFrameAndWait();
  EXPECT_EQ(GetScene(), SceneId::Title);
}

TEST_F(WatchTest, StoppingAWatchedMissionGoesToTheTitleAndTheNextMissionIsThePlayersOwn) {
  const Played original = PlayStored();
  ASSERT_EQ(original.record.difficulty, 0);
  // Watched from the title, as the page offers a link pasted there.
  headless::Reset(999);
  StartGame(false);
  SetScene(SceneId::Title);
  for (int pass = 0; pass < 20; ++pass) PumpFrameAndWait();
  StartWatching(original.record);
  // Into the play, past the countdown, the player's clicks set aside meanwhile.
  for (int pass = 0; pass < 300; ++pass) {
    headless::SetMouse(pass % 3 == 0 ? 1 : 0, 600, 100);
    PumpFrameAndWait();
  }
  ASSERT_EQ(GetScene(), SceneId::Mission);
  ASSERT_TRUE(IsWatching());
  ASSERT_GT(GetElapsedFrames(), 100);
  ASSERT_EQ(platform::IsSoundPlaying(GetMusicEasy()), 1);

  StopWatching();
  EXPECT_FALSE(IsWatching());
  headless::SetMouse(0, 320, 240);
  PumpFrameAndWait();
  EXPECT_EQ(GetScene(), SceneId::Title);
  EXPECT_EQ(platform::IsSoundPlaying(GetMusicEasy()), 0);
  EXPECT_EQ(platform::IsSoundPlaying(GetMusicTitle()), 1);
  // A mission stopped halfway is no run to share.
  EXPECT_FALSE(IsMissionRecordComplete());

  // The player's own clicks count again, and the mission they start begins at its countdown.
  for (const auto& [x, y] : {std::pair{320, 240}, std::pair{320, 20}}) {
    headless::SetMouse(1, x, y);
    PumpFrameAndWait();
    headless::SetMouse(0, x, y);
    PumpFrameAndWait();
  }
  ASSERT_EQ(GetScene(), SceneId::Mission);
  EXPECT_FALSE(IsWatching());
  EXPECT_EQ(GetElapsedFrames(), 0);
  EXPECT_GT(GetCountdown(), 80);
}

TEST_F(WatchTest, TheCommandLinesProofAgreesWithThePlayedRunAndCatchesAForgedOne) {
  const Played original = PlayStored();
  const WatchedRun run = WatchRecord(original.record);
  ASSERT_TRUE(run.reachedResult);
  EXPECT_TRUE(run.recorded == original.record);
  EXPECT_EQ(run.moves, original.outcome.moves);
  EXPECT_EQ(run.seconds, original.outcome.clearSeconds);
  EXPECT_EQ(GetMissionOutcome().score, original.outcome.score);

  // A record whose clicks were moved (a claimed run that was never played so) does not end
  // where it says, or not with its clicks: the game's own record of it differs.
  MissionRecord forged = original.record;
  forged.clicks.erase(forged.clicks.begin() + 5);
  const WatchedRun other = WatchRecord(forged);
  EXPECT_FALSE(other.reachedResult && other.recorded == forged);
  // A record that says it ends before it does gives the mouse back and never reaches a result.
  MissionRecord shortened = original.record;
  shortened.passes -= 40;
  while (!shortened.clicks.empty() && shortened.clicks.back().pass > shortened.passes)
    shortened.clicks.pop_back();
  const WatchedRun cut = WatchRecord(shortened);
  EXPECT_FALSE(cut.reachedResult && cut.recorded == shortened);
}

// The mission of the day, started from the title: its countdown, its difficulty and state, a few
// clicks into a catch; its record names the day, its link is version 2 and proves the same run,
// and a second try is the same mission again.
TEST_F(WatchTest, TheMissionOfTheDayIsTheDaysMissionEveryTryAndItsLinkNamesTheDay) {
  StartGame(false);
  SetScene(SceneId::Title);
  for (int pass = 0; pass < 20; ++pass) PumpFrameAndWait();
  const SceneId before = GetScene();
  EXPECT_FALSE(StartDailyMission(CalendarDate{2026, 2, 29}));  // no such date: nothing changes
  EXPECT_EQ(GetScene(), before);

  MissionRecord tries[2];
  for (MissionRecord& kept : tries) {
    ASSERT_TRUE(StartDailyMission(CalendarDate{2026, 12, 17}));
    PumpFrameAndWait();
    ASSERT_EQ(GetScene(), SceneId::Mission);
    EXPECT_GT(GetCountdown(), 0);  // the usual countdown first
    EXPECT_EQ(platform::IsSoundPlaying(GetMusicHard()), 1);
    for (int pass = 0; pass < 3000 && GetScene() == SceneId::Mission; ++pass) {
      headless::SetMouse(pass % 40 == 0 ? 1 : 0, 300 + pass % 200, 200);
      PumpFrameAndWait();
    }
    ASSERT_TRUE(IsMissionRecordComplete());
    kept = GetMissionRecord();
    ResetAllScenes();
    SetScene(SceneId::Title);
    PumpFrameAndWait();
  }
  const MissionRecord& record = tries[0];
  EXPECT_TRUE(record.daily);
  EXPECT_EQ(record.dayNumber, 20804);
  EXPECT_EQ(record.difficulty, 2);
  EXPECT_EQ(record.randomState, 0xAC9BC646u);
  EXPECT_EQ(tries[1].randomState, record.randomState);
  ASSERT_FALSE(record.clicks.empty());

  const std::string text = PackRunLink(record);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text, "AojFAgJGxpuscgMhyAaQAyiYB5ADKNgEkAMRyfrQ");  // its clicks, its catch
  const RunProof proof = ProveRunText(text);
  ASSERT_TRUE(proof.ok) << proof.error;
  EXPECT_TRUE(proof.record == record);
  EXPECT_EQ(proof.outcome.score, GetMissionOutcome().score);
  // A run of another start that claims the day is never offered as that day's.
  MissionRecord forged = record;
  forged.randomState ^= 1u;
  EXPECT_EQ(PackRunLink(forged), "");
  // Watched again, the record is the day's too, so its link is the same link.
  const WatchedRun again = WatchRecord(record);
  ASSERT_TRUE(again.reachedResult);
  EXPECT_TRUE(again.recorded == record);
}

// The page's calls on a played mission: its link and summary offered, a damaged link refused by
// code, and the offered one opened and watched until the viewer stops.
TEST_F(WatchTest, ThePageIsOfferedTheEndedMissionAndWatchesTheLinkItOpens) {
  const Played original = PlayStored();
  ASSERT_TRUE(IsMissionRecordComplete());
  EXPECT_EQ(pulsewake_run_open("AQ"), -1);
  EXPECT_STREQ(pulsewake_run_refusal(), "CutShort");
  const std::string link = pulsewake_run_link();
  EXPECT_EQ(link, PackRunLink(original.record));
  EXPECT_STREQ(pulsewake_run_refusal(), "");
  EXPECT_STREQ(pulsewake_run_error(), "");
  char summary[96];
  std::snprintf(summary, sizeof summary, "Easy, cleared: score %d, rank %s", original.outcome.score,
                GetRankLabel(original.outcome.rankIndex));
  EXPECT_STREQ(pulsewake_run_summary(), summary);

  EXPECT_EQ(pulsewake_run_watch(), 0);  // nothing opened yet
  EXPECT_EQ(pulsewake_run_open(link.c_str()), original.record.difficulty);
  EXPECT_EQ(pulsewake_run_watch(), 1);
  EXPECT_TRUE(IsWatching());
  EXPECT_EQ(pulsewake_run_watch(), 0);  // once a link opened
  PumpFrameAndWait();
  EXPECT_EQ(GetScene(), SceneId::Mission);
  pulsewake_run_stop();
  EXPECT_FALSE(IsWatching());
  PumpFrameAndWait();
  EXPECT_EQ(GetScene(), SceneId::Title);
  EXPECT_STREQ(pulsewake_run_day(), "");  // a run of the player's own choosing

  // The mission of the day: named for the player's date, opened from a day's link, and started
  // straight from watching another run.
  EXPECT_EQ(pulsewake_day_mission(2026, 12, 17), 2);
  EXPECT_EQ(pulsewake_day_mission(2026, 12, 19), 3);
  EXPECT_EQ(pulsewake_day_mission(2026, 2, 29), -1);
  EXPECT_EQ(pulsewake_run_open("AojFAgJGxpuscgMhyAaQAyiYB5ADKNgEkAMRyfrQ"), 2);
  EXPECT_STREQ(pulsewake_run_day(), "2026-12-17");
  EXPECT_EQ(pulsewake_run_open(link.c_str()), original.record.difficulty);
  EXPECT_EQ(pulsewake_run_watch(), 1);
  PumpFrameAndWait();
  ASSERT_TRUE(IsWatching());
  EXPECT_EQ(pulsewake_day_start(2026, 2, 29), 0);
  EXPECT_TRUE(IsWatching());
  EXPECT_EQ(pulsewake_day_start(2026, 12, 17), 1);
  EXPECT_FALSE(IsWatching());
  PumpFrameAndWait();
  EXPECT_EQ(GetScene(), SceneId::Mission);
  EXPECT_EQ(GetRandomState(), 0xAC9BC646u);  // the countdown draws nothing from the generator
}

// A mission of the game from its first pass: the difficulty chosen, the countdown run through.
void EnterPlay(int difficulty) {
  StartGame(false);
  SetDifficulty(difficulty);
  SetScene(SceneId::Mission);
  headless::SetMouse(0, 320, 240);
  while (GetScene() != SceneId::Mission || GetCountdown() > 0) PumpFrameAndWait();
}

TEST_F(WatchTest, TheGameCountsPlayPassesFromOneAndTheLinkHoldsThemSo) {
  EnterPlay(1);
  headless::SetMouse(1, 400, 240);  // pressed in the first pass of play
  PumpFrameAndWait();
  ASSERT_EQ(GetMoveCount(), 1);
  headless::SetMouse(0, 400, 240);
  PumpFrameAndWait();
  const MissionRecord& kept = GetMissionRecord();
  ASSERT_EQ(kept.clicks.size(), 1u);
  EXPECT_EQ(kept.clicks[0].pass, kFirstPlayPass);
  // Ended there and then, the mission's link is sound and holds that pass.
  MissionRecord ended = kept;
  ended.passes = kFirstPlayPass;
  const RunLinkResult back = UnpackRunLink(PackRunLink(ended));
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.record.clicks[0].pass, kFirstPlayPass);
}

// Clicking as fast as the game counts clicks (every 2 passes), in the start zone where no pulse
// reaches: the game's own record is offered as a link for as long as the format's text fits, and
// from the click that does not fit on, not at all.
TEST_F(WatchTest, AFastClickersRunIsOfferedUntilItsLinkNoLongerFits) {
  EnterPlay(0);
  const int ys[2] = {100, 380};
  for (int i = 0; i < 5000; ++i) {
    headless::SetMouse(1, 70, ys[i % 2]);
    PumpFrameAndWait();
    headless::SetMouse(0, 70, ys[i % 2]);
    PumpFrameAndWait();
    ASSERT_FALSE(IsMissionOver()) << "caught in the start zone after " << i << " clicks";
  }
  const std::vector<MissionClick> clicks = GetMissionRecord().clicks;
  ASSERT_EQ(clicks.size(), 5000u);
  MissionRecord longest;
  std::string longestLink;
  for (size_t n = 4850; n <= clicks.size(); ++n) {
    // The mission as if it had ended the pass after its n-th click.
    MissionRecord r = GetMissionRecord();
    r.clicks.assign(clicks.begin(), clicks.begin() + static_cast<long>(n));
    r.passes = r.clicks.back().pass + 1;
    const std::string text = Text(BytesOf(r));
    const std::string link = PackRunLink(r);
    if (text.size() > kMaxRunLinkChars) {
      ASSERT_EQ(link, "") << n << " clicks";
      continue;
    }
    ASSERT_EQ(link, text) << n << " clicks";
    ASSERT_TRUE(UnpackRunLink(link).ok) << n << " clicks";
    longest = r;
    longestLink = link;
  }
  ASSERT_GT(longest.clicks.size(), 4850u);
  ASSERT_LT(longest.clicks.size(), 5000u);
  std::printf("longest link offered: %zu characters, %zu clicks, %d passes\n", longestLink.size(),
              longest.clicks.size(), longest.passes);
}

// Well-formed links (fresh CRCs) of a run that was never played as they say: the verifier watches
// each to its result and refuses it, the game's own record of it differing from the link's.
TEST_F(WatchTest, ForgedLinksOfARealRunAreRefused) {
  const Played original = PlayStored();
  const RunProof real = ProveRunText(PackRunLink(original.record));
  ASSERT_TRUE(real.ok) << real.error;
  EXPECT_EQ(real.outcome.score, original.outcome.score);
  const size_t last = original.record.clicks.size() - 1;
  ASSERT_GT(last, 35u);
  struct Forgery {
    const char* what;
    std::function<void(MissionRecord&)> change;
  };
  // Most clicks of this run could come a pass earlier or later, or a pixel aside, and the walk
  // would end the same: such a link is another run that plays as it says. These do not.
  const Forgery forgeries[] = {
      {"its end 100 passes later", [](MissionRecord& r) { r.passes += 100; }},
      {"its end a pass later", [](MissionRecord& r) { r.passes += 1; }},
      {"its 36th click a pass later", [](MissionRecord& r) { r.clicks[35].pass += 1; }},
      {"its last click's cursor 180 px lower",
       [last](MissionRecord& r) { r.clicks[last].y += 180; }},
  };
  for (const Forgery& f : forgeries) {
    MissionRecord forged = original.record;
    f.change(forged);
    const std::string text = PackRunLink(forged);
    ASSERT_TRUE(UnpackRunLink(text).ok) << f.what << ": the forgery is not well formed";
    const RunProof proof = ProveRunText(text);
    EXPECT_FALSE(proof.ok) << f.what << " was proved: score " << proof.outcome.score;
    EXPECT_TRUE(proof.watched.reachedResult) << f.what;
    EXPECT_NE(proof.error.find("does not play as its link says"), std::string::npos)
        << f.what << ": " << proof.error;
  }
  // The reason says where the watched run parts from the link.
  MissionRecord later = original.record;
  later.passes += 100;
  EXPECT_NE(ProveRunText(PackRunLink(later))
                .error.find("it ends in pass " + std::to_string(original.record.passes) + ", not " +
                            std::to_string(later.passes) + " as it says."),
            std::string::npos);
  // A click a pixel aside that changes nothing is a run of its own, and proved as one.
  MissionRecord aside = original.record;
  aside.clicks[0].x += 1;
  const RunProof other = ProveRunText(PackRunLink(aside));
  EXPECT_TRUE(other.ok) << other.error;
  EXPECT_EQ(other.outcome.score, original.outcome.score);
}

}  // namespace
