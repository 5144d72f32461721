// The mission of the day: one mission for every calendar date, the same for every player on every
// target, from the date alone. The page names the date by the player's own calendar, so "the
// mission of 17 December" is one mission in every time zone.
//
// The rule, for a date from 0001-01-01 to 9999-12-31 of the Gregorian calendar (extended back):
//   n          the date's day number, days since 1970-01-01 (negative before it)
//   difficulty by the day of the week: Monday and Sunday Easy, Tuesday and Friday Normal,
//              Wednesday and Thursday Hard, Saturday Extra
//   state      the random generator's state at the mission's first pass:
//                x = (n as a 32-bit two's complement word) * 0x9E3779B1 + 0x6A09E667
//                x ^= x >> 16; x *= 0x85EBCA6B; x ^= x >> 13; x *= 0xC2B2AE35; x ^= x >> 16
//              every step a bijection of 32-bit words, so no two dates share a state, and the
//              mixing leaves the states of neighbouring dates unrelated.
#pragma once

#include <cstdint>
#include <string>

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;  // 1..31
};

struct DailyMission {
  int difficulty = 0;  // 0..3: Easy, Normal, Hard, Extra
  uint32_t randomState = 0;
};

constexpr int kFirstDailyYear = 1;
constexpr int kLastDailyYear = 9999;

// A real date within kFirstDailyYear..kLastDailyYear.
bool IsDailyDate(const CalendarDate& date);
// Days since 1970-01-01; the date must pass IsDailyDate.
int32_t GetDayNumber(const CalendarDate& date);
// The date of a day number; false outside the years above.
bool GetDateOfDayNumber(int32_t dayNumber, CalendarDate* date);

// The date's mission; false (and `mission` untouched) for a date IsDailyDate refuses.
bool GetDailyMission(const CalendarDate& date, DailyMission* mission);

// Starts the date's mission from the next pass, with the usual countdown, as the selection does,
// whatever the game was showing; its record names the day. False, with nothing changed, for a
// date IsDailyDate refuses. The page stops watching a shared run before it calls this.
bool StartDailyMission(const CalendarDate& date);

// "2026-12-17" both ways; reading takes exactly that form of a real date and nothing else.
bool ReadDailyDate(const std::string& text, CalendarDate* date);
std::string FormatDailyDate(const CalendarDate& date);
