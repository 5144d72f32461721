#include "share/record.h"

#include <cstddef>

namespace {

// Room for a long mission's clicks, made once at the game's start, so a pass does not allocate.
constexpr size_t kClicksReserved = 512;

MissionRecord record;
bool started = false;
bool complete = false;
bool nextDaily = false;
int32_t nextDayNumber = 0;

}  // namespace

void StartMissionRecord(int difficulty, uint32_t randomState) {
  record.difficulty = difficulty;
  record.randomState = randomState;
  record.daily = nextDaily;
  record.dayNumber = nextDaily ? nextDayNumber : 0;
  nextDaily = false;
  record.passes = 0;
  record.clicks.clear();
  started = true;
  complete = false;
}

void MarkNextMissionDaily(int32_t dayNumber) {
  nextDaily = true;
  nextDayNumber = dayNumber;
}

void RecordMissionClick(int pass, int x, int y) {
  if (!started || complete) return;
  record.clicks.push_back({pass, x, y});
}

void EndMissionRecord(int pass) {
  if (!started || complete) return;
  record.passes = pass;
  complete = true;
}

void ResetMissionRecord() {
  // The room is kept: a new mission records without allocating.
  record.difficulty = 0;
  record.randomState = 0;
  record.daily = false;
  record.dayNumber = 0;
  nextDaily = false;
  record.passes = 0;
  record.clicks.clear();
  record.clicks.reserve(kClicksReserved);
  started = false;
  complete = false;
}

bool IsMissionRecordComplete() { return complete; }
const MissionRecord& GetMissionRecord() { return record; }
