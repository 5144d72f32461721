#include "share/daily.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <vector>

namespace {

// Worked out apart from the game (Python's datetime for the day numbers and weekdays, the rule's
// arithmetic written again from its description in daily.h).
struct KnownDay {
  const char* date;
  int32_t dayNumber;
  int difficulty;
  uint32_t state;
};
constexpr KnownDay kKnownDays[] = {
    {"1969-12-31", -1, 2, 0x2283B6B1u},  // the day number's word is 0xFFFFFFFF
    {"1970-01-01", 0, 2, 0x09F45F69u},
    {"2000-01-01", 10957, 3, 0x06121580u},
    {"2024-02-29", 19782, 2, 0x519970D6u},
    // One week, Monday to Sunday.
    {"2026-12-14", 20801, 0, 0x3590CF94u},
    {"2026-12-15", 20802, 1, 0x31A7E3EAu},
    {"2026-12-16", 20803, 2, 0x568A5262u},
    {"2026-12-17", 20804, 2, 0xAC9BC646u},
    {"2026-12-18", 20805, 1, 0x6E5B23A8u},
    {"2026-12-19", 20806, 3, 0x83EAC489u},
    {"2026-12-20", 20807, 0, 0x6B1AAFDDu},
    {"2027-01-01", 20819, 1, 0x8E5F0047u},  // a year's first day
    {"0001-01-01", -719162, 0, 0x559D2B8Bu},  // the first and last dates the rule takes
    {"9999-12-31", 2932896, 1, 0x23EFB619u},
};

TEST(Daily, KnownDatesGiveTheirMissions) {
  for (const KnownDay& known : kKnownDays) {
    SCOPED_TRACE(known.date);
    CalendarDate date;
    ASSERT_TRUE(ReadDailyDate(known.date, &date));
    EXPECT_EQ(GetDayNumber(date), known.dayNumber);
    DailyMission mission;
    ASSERT_TRUE(GetDailyMission(date, &mission));
    EXPECT_EQ(mission.difficulty, known.difficulty);
    EXPECT_EQ(mission.randomState, known.state);
    EXPECT_EQ(FormatDailyDate(date), known.date);
  }
}

TEST(Daily, RefusesWhatIsNotADateOfTheRule) {
  for (const CalendarDate& date :
       {CalendarDate{0, 12, 31}, CalendarDate{10000, 1, 1}, CalendarDate{2026, 2, 29},
        CalendarDate{2100, 2, 29}, CalendarDate{1900, 2, 29}, CalendarDate{2026, 4, 31},
        CalendarDate{2026, 13, 1}, CalendarDate{2026, 0, 10}, CalendarDate{2026, 12, 0},
        CalendarDate{2026, 12, 32}}) {
    SCOPED_TRACE(::testing::Message() << date.year << "-" << date.month << "-" << date.day);
    DailyMission mission{9, 7};
    EXPECT_FALSE(GetDailyMission(date, &mission));
    EXPECT_EQ(mission.difficulty, 9);  // untouched
    EXPECT_EQ(mission.randomState, 7u);
  }
  for (const char* text : {"", "2026-12-1", "2026-1-17", "2026-12-17 ", " 2026-12-17", "2026/12/17",
                           "+026-12-17", "2026-12-1x", "0000-01-01", "2026-02-29", "20261217"}) {
    SCOPED_TRACE(text);
    CalendarDate date{1, 2, 3};
    EXPECT_FALSE(ReadDailyDate(text, &date));
    EXPECT_EQ(date.year, 1);
  }
  CalendarDate date;
  EXPECT_TRUE(ReadDailyDate("2000-02-29", &date));  // a leap day of a year divisible by 400
  EXPECT_FALSE(GetDateOfDayNumber(-719163, &date));
  EXPECT_FALSE(GetDateOfDayNumber(2932897, &date));
}

// Every date the rule takes, walked with a calendar of the test's own: day numbers count up by
// one and read back to their date, the text reads back, every week holds Easy, Normal, Hard and
// Extra, no two dates share a state, and neighbouring dates' states share no more bits than
// unrelated words do.
TEST(Daily, EveryDateOfTheRule) {
  const int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  CalendarDate date{kFirstDailyYear, 1, 1};
  int32_t expectedNumber = GetDayNumber(date);
  std::vector<uint32_t> states;
  std::vector<int> difficulties;
  uint64_t differingBits = 0;
  uint64_t bitCounts[32] = {};
  while (date.year <= kLastDailyYear) {
    ASSERT_EQ(GetDayNumber(date), expectedNumber) << FormatDailyDate(date);
    CalendarDate back;
    ASSERT_TRUE(GetDateOfDayNumber(expectedNumber, &back));
    ASSERT_TRUE(back.year == date.year && back.month == date.month && back.day == date.day)
        << FormatDailyDate(date);
    CalendarDate read;
    ASSERT_TRUE(ReadDailyDate(FormatDailyDate(date), &read));
    ASSERT_EQ(GetDayNumber(read), expectedNumber);
    DailyMission mission;
    ASSERT_TRUE(GetDailyMission(date, &mission));
    if (!states.empty())
      differingBits += std::bitset<32>(states.back() ^ mission.randomState).count();
    for (int bit = 0; bit < 32; ++bit) bitCounts[bit] += (mission.randomState >> bit) & 1u;
    states.push_back(mission.randomState);
    difficulties.push_back(mission.difficulty);

    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    const int monthLength = date.month == 2 && leap ? 29 : kDaysInMonth[date.month - 1];
    if (++date.day > monthLength) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
    ++expectedNumber;
  }
  ASSERT_EQ(states.size(), 3652059u);  // 9999 years of the Gregorian calendar

  for (size_t i = 0; i + 7 <= difficulties.size(); ++i) {
    bool seen[4] = {};
    for (size_t k = i; k < i + 7; ++k) {
      ASSERT_TRUE(difficulties[k] >= 0 && difficulties[k] <= 3);
      seen[difficulties[k]] = true;
    }
    ASSERT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]) << "the week from day " << i;
  }

  const double meanDiffering = static_cast<double>(differingBits) / (states.size() - 1);
  EXPECT_NEAR(meanDiffering, 16.0, 0.05);
  for (int bit = 0; bit < 32; ++bit) {
    EXPECT_NEAR(static_cast<double>(bitCounts[bit]) / states.size(), 0.5, 0.002) << "bit " << bit;
  }
  std::sort(states.begin(), states.end());
  EXPECT_EQ(std::adjacent_find(states.begin(), states.end()), states.end());
}

}  // namespace
