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
  bool operator==(const MissionRecord& o) const {
    return difficulty == o.difficulty && randomState == o.randomState && passes == o.passes &&
           clicks == o.clicks;
  }
};

// The mission's first pass: a new record, the last one dropped.
void StartMissionRecord(int difficulty, uint32_t randomState);
// The click the rules took in this pass, at the cursor they took it at (GetClickTaken).
void RecordMissionClick(int pass, int x, int y);
// The pass the judge ended the mission in; the record is complete from here.
void EndMissionRecord(int pass);
// Program start and every new game: no record at all.
void ResetMissionRecord();

bool IsMissionRecordComplete();
const MissionRecord& GetMissionRecord();
