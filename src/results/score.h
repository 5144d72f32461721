// The outcome of the last mission, its score and its letter rank.
#pragma once

#include <cstdint>

struct MissionOutcome {
  uint8_t cleared = 0;
  int clearSeconds = 0;
  int moves = 0;
  int score = 0;
  int rankIndex = -1;  // -1 until a score has been computed
};

// Empties the outcome and puts the result screen's reveal back to its start.
void ResetResults();
void SetCleared(uint8_t flag);
void SetClearTime(int frames);  // whole seconds of play
void SetMoveCount(int moves);
void ComputeScore();

const MissionOutcome& GetMissionOutcome();
const char* GetRankLabel(int rankIndex);  // "F" .. "SS"
