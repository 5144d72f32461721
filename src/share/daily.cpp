/*
 * Turns a calendar date into a mission and starts it. The date becomes a day number, whose weekday
 * picks the difficulty and whose mixed bits become the random state. The same day number goes into
 * the mission's record, and GetDateOfDayNumber turns it back into a date. The text functions carry
 * dates in and out as fixed-width strings.
 */
#include "share/daily.h"

#include <cstdio>

#include "app/random.h"
#include "assets/assets.h"
#include "mission/flow.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"
#include "share/record.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a proleptic Gregorian date (the well-known era arithmetic: 400-year
// eras of 146097 days, years counted from March so that the leap day ends the year).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // January and February belong to the March-based year before: 1970-01-01 counts in 1969.
  year -= month <= 2;
  // Division truncates toward zero, so 399 is taken off a negative year first to round down: year
  // -1 lies in era -1.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61 and
  // so on. 1 January gives 306.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 days separate 0000-03-01 from 1970-01-01. For the latter, era 4 and day 135080 give
  // 584388 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

// Monday first: 1970-01-01 was a Thursday.
int WeekdayOf(int32_t dayNumber) {
  // The remainder is negative before 1969-12-29: day -4 gives -1, which becomes 6, a Sunday.
  const int rest = static_cast<int>((static_cast<int64_t>(dayNumber) + 3) % 7);
  return rest < 0 ? rest + 7 : rest;
}

constexpr int kWeekDifficulty[7] = {0, 1, 2, 2, 1, 3, 0};  // Monday..Sunday

uint32_t StateOfDay(int32_t dayNumber) {
  uint32_t x = static_cast<uint32_t>(dayNumber) * 0x9E3779B1u + 0x6A09E667u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x;
}

}  // namespace

// The month is checked before DaysInMonth, which uses it as an array index.
bool IsDailyDate(const CalendarDate& date) {
  return date.year >= kFirstDailyYear && date.year <= kLastDailyYear && date.month >= 1 &&
         date.month <= 12 && date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

int32_t GetDayNumber(const CalendarDate& date) {
  return static_cast<int32_t>(DaysFromCivil(date.year, date.month, date.day));
}

bool GetDateOfDayNumber(int32_t dayNumber, CalendarDate* date) {
  const CalendarDate first{kFirstDailyYear, 1, 1};
  const CalendarDate last{kLastDailyYear, 12, 31};
  if (dayNumber < GetDayNumber(first) || dayNumber > GetDayNumber(last)) return false;
  // The inverse of DaysFromCivil.
  const int64_t z = static_cast<int64_t>(dayNumber) + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days so that a cycle's last day stays in its year: day 1460 gives 1459 /
  // 365 = 3, not 4.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
  *date = CalendarDate{year, month, day};
  return true;
}

bool GetDailyMission(const CalendarDate& date, DailyMission* mission) {
  if (!IsDailyDate(date)) return false;
  const int32_t dayNumber = GetDayNumber(date);
  mission->difficulty = kWeekDifficulty[WeekdayOf(dayNumber)];
  mission->randomState = StateOfDay(dayNumber);
  return true;
}

// The date is checked before anything changes. Difficulty, state and daily mark are set after
// ResetMission so that it cannot undo them; ResetMissionRecord, for one, drops the mark.
bool StartDailyMission(const CalendarDate& date) {
  DailyMission mission;
  if (!GetDailyMission(date, &mission)) return false;
  // As a shared run starts: the title's track stops, the mission's own starts on its first pass.
  platform::StopSound(GetMusicTitle());
  ResetMission();
  SetDifficulty(mission.difficulty);
  SetRandomState(mission.randomState);
  MarkNextMissionDaily(GetDayNumber(date));
  SetScene(SceneId::Mission);
  return true;
}

// Writes the date only on success; "2026-02-29" has the right form but fails IsDailyDate.
bool ReadDailyDate(const std::string& text, CalendarDate* date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int fields[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8};
  const int lengths[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < lengths[f]; ++i) {
      const char c = text[starts[f] + i];
      if (c < '0' || c > '9') return false;
      fields[f] = fields[f] * 10 + (c - '0');
    }
  }
  const CalendarDate read{fields[0], fields[1], fields[2]};
  if (!IsDailyDate(read)) return false;
  *date = read;
  return true;
}

// Zero padding gives year 1 as "0001", the width ReadDailyDate insists on.
std::string FormatDailyDate(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}
