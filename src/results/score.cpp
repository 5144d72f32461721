#include "results/score.h"

#include "results/screen.h"

namespace {

MissionOutcome outcome;

constexpr const char* kRankLabels[] = {"F", "E", "D", "C", "B", "A", "S", "SS"};
// The lowest score of each rank above "F": wide ranks at the bottom, a narrow "S" below "SS".
constexpr int kRankFloors[] = {200, 400, 600, 700, 800, 900, 920};
constexpr int kRankCount = 8;

}  // namespace

void ResetResults() {
  outcome = MissionOutcome{};
  ResetResultScreen();
}

void SetCleared(uint8_t flag) { outcome.cleared = flag; }
void SetClearTime(int frames) { outcome.clearSeconds = frames / 30; }
void SetMoveCount(int moves) { outcome.moves = moves; }

void ComputeScore() {
  if (outcome.cleared == 0) {
    outcome.score = 0;
  } else {
    // 64-bit so that absurd counts cannot overflow into a good score.
    const long long score = 1000LL - (static_cast<long long>(outcome.moves) + outcome.clearSeconds);
    outcome.score = score < 0 ? 0 : static_cast<int>(score);
  }
  int rank = 0;
  while (rank < kRankCount - 1 && outcome.score >= kRankFloors[rank]) ++rank;
  outcome.rankIndex = rank;
}

const MissionOutcome& GetMissionOutcome() { return outcome; }

const char* GetRankLabel(int rankIndex) {
  if (rankIndex < 0 || rankIndex >= kRankCount) return "";
  return kRankLabels[rankIndex];
}
