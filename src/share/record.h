// The record of the mission under way, kept as the rules take the clicks: enough to play it
// again exactly (its difficulty, the random generator's state at its first pass, and each click
// with the play pass it came in and the cursor the rules took). It is only ever written to, never
// read by the rules.
#pragma once

#include <cstdint>
#include <vector>

// The play passes are counted from 1: the pass that ends the countdown hands 1 to the first play
// pass, so no click and no mission's end ever falls in a pass before it.
constexpr int kFirstPlayPass = 1;

struct MissionClick {
  int pass = 0;  // play pass of the click, from kFirstPlayPass
  int x = 0;  // the cursor as the rules took it: drawing-area pixels, within kCursorReach
  int y = 0;
  bool operator==(const MissionClick& o) const { return pass == o.pass && x == o.x && y == o.y; }
};

struct MissionRecord {
  int difficulty = 0;
  uint32_t randomState = 0;
  int passes = 0;  // the play pass in which the mission ended (its last click may fall in it)
  std::vector<MissionClick> clicks;
  // A mission of the day (share/daily.h) names its day, days since 1970-01-01; the difficulty and
  // state are then that day's.
  bool daily = false;
  int32_t dayNumber = 0;
  bool operator==(const MissionRecord& o) const {
    return difficulty == o.difficulty && randomState == o.randomState && daily == o.daily &&
           dayNumber == o.dayNumber && passes == o.passes && clicks == o.clicks;
  }
};

// The mission's first pass: a new record, the last one dropped. It is the mission of the day given
// by MarkNextMissionDaily since the last reset, if any.
void StartMissionRecord(int difficulty, uint32_t randomState);
// The mission about to start is the mission of this day (days since 1970-01-01).
void MarkNextMissionDaily(int32_t dayNumber);
// The click the rules took in this pass, at the cursor they took it at (GetClickTaken).
void RecordMissionClick(int pass, int x, int y);
// The pass the judge ended the mission in; the record is complete from here.
void EndMissionRecord(int pass);
// Program start and every new game: no record at all.
void ResetMissionRecord();

bool IsMissionRecordComplete();
const MissionRecord& GetMissionRecord();
