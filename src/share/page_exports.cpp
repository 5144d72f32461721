// A shared run on a page: the link's text of the mission whose result shows, and watching the
// mission a link's text holds. The page (web/page/game.js) calls these; the rules never do. What
// each one answers is in the contract with the page, which is also what exports them.
#include <cstdio>
#include <string>

#include "platform/web/page_contract.h"
#include "results/score.h"
#include "scenes/select.h"
#include "share/daily.h"
#include "share/record.h"
#include "share/run_link.h"
#include "share/watch.h"

namespace {

MissionRecord pending;
bool hasPending = false;
std::string answer;  // the latest text handed to the page; it copies it at once
std::string error;  // why the latest link was refused or not offered; empty when it was
const char* refusal = "";  // the latest link's refusal as its code; "" when it was sound
std::string openedDay;  // the day the latest link opened names; "" when none

}  // namespace

int pulsewake_run_limit() { return static_cast<int>(kMaxRunLinkChars); }

int pulsewake_run_open(const char* text) {
  const RunLinkResult result = UnpackRunLink(text ? text : "");
  hasPending = result.ok;
  refusal = result.ok ? "" : RunLinkRefusalName(result.refusal);
  openedDay.clear();
  CalendarDate day;
  if (result.ok && result.record.daily && GetDateOfDayNumber(result.record.dayNumber, &day)) {
    openedDay = FormatDailyDate(day);
  }
  if (!result.ok) {
    error = result.error;
    return result.newer ? -2 : -1;
  }
  pending = result.record;
  error.clear();
  return pending.difficulty;
}

const char* pulsewake_run_error() { return error.c_str(); }

const char* pulsewake_run_refusal() { return refusal; }

const char* pulsewake_difficulty_label(int difficulty) { return GetDifficultyLabel(difficulty); }

int pulsewake_run_watch() {
  if (!hasPending) return 0;
  hasPending = false;
  StartWatching(pending);
  return 1;
}

void pulsewake_run_stop() {
  hasPending = false;
  StopWatching();
}

const char* pulsewake_run_link() {
  answer = IsMissionRecordComplete() ? PackRunLink(GetMissionRecord()) : "";
  // A mission with no link is not a link refused: its reason is in words only.
  error = IsMissionRecordComplete() && answer.empty() ? kRunTooLongToShare : "";
  refusal = "";
  return answer.c_str();
}

const char* pulsewake_run_summary() {
  if (!IsMissionRecordComplete()) return "";
  const MissionOutcome& outcome = GetMissionOutcome();
  char text[96];
  std::snprintf(text, sizeof text, "%s, %s: score %d, rank %s",
                GetDifficultyLabel(GetMissionRecord().difficulty),
                outcome.cleared ? "cleared" : "caught", outcome.score,
                GetRankLabel(outcome.rankIndex));
  answer = text;
  return answer.c_str();
}

const char* pulsewake_run_day() { return openedDay.c_str(); }

int pulsewake_day_mission(int year, int month, int day) {
  DailyMission mission;
  return GetDailyMission(CalendarDate{year, month, day}, &mission) ? mission.difficulty : -1;
}

int pulsewake_day_start(int year, int month, int day) {
  const CalendarDate date{year, month, day};
  if (!IsDailyDate(date)) return 0;
  hasPending = false;
  if (IsWatching()) StopWatching();
  return StartDailyMission(date) ? 1 : 0;
}
