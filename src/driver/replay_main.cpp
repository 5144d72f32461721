// pulsewake-replay <file>: plays a recorded game on the headless platform, from the same clock
// reading and with the same mouse in every pass, and prints how it ended and its checksum.
// Each mission's result is printed with its link, or with "not shared: This run is too long to
// share." where the game would offer none. Exit status 0 when the run matches the checksum stored
// in the file (or the file stores none), 1 when it differs, 2 when the file cannot be opened or
// read to its end or is not a recording it accepts (among them recordings of more than
// kMaxReplayPasses passes, a cursor beyond kMaxReplayCursor, a negative clock, a checksum of other
// than 16 hex digits, a line longer than kMaxReplayLineChars): a fault in the file, never reported
// as a run that differs. Messages quote the file's text escaped (Printable).
//
// pulsewake-replay '<link>' (a page's address ending in #run=..., or the fragment, run=...):
// watches the shared run's mission from the start as the page does and prints its difficulty,
// outcome, moves, seconds, score and rank, exit status 0; 2 with the reason when the link is
// damaged, from a newer version, or does not play as it says.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "driver/replay.h"
#include "platform/headless/headless.h"
#include "results/score.h"
#include "scenes/scene_controller.h"
#include "scenes/select.h"
#include "share/daily.h"
#include "share/record.h"
#include "share/run_link.h"

namespace {

const char* SceneName(SceneId scene) {
  switch (scene) {
    case SceneId::Logo: return "logo";
    case SceneId::Title: return "title";
    case SceneId::Select: return "selection";
    case SceneId::Mission: return "mission";
    case SceneId::Result: return "result";
  }
  return "?";
}

void PrintOutcome(int pass) {
  const MissionOutcome& outcome = GetMissionOutcome();
  if (outcome.cleared) {
    std::printf("pass %5d mission cleared in %d s with %d moves: score %d, rank %s\n", pass,
                outcome.clearSeconds, outcome.moves, outcome.score,
                GetRankLabel(outcome.rankIndex));
  } else {
    std::printf("pass %5d mission failed: score %d, rank %s\n", pass, outcome.score,
                GetRankLabel(outcome.rankIndex));
  }
  // The mission as a shared run's link would hold it; none where the game would offer none.
  if (IsMissionRecordComplete()) {
    const std::string text = PackRunLink(GetMissionRecord());
    if (text.empty()) {
      std::printf("           not shared: %s\n", kRunTooLongToShare);
    } else {
      std::printf("           share as #run=%s\n", text.c_str());
    }
  }
}

// A shared run's link: its mission watched from the start, and the figures its result shows.
int ProveRunLink(const std::string& link) {
  const RunProof proof = ProveRunText(RunTextOf(link));
  if (!proof.ok) {
    std::fprintf(stderr, "pulsewake-replay: %s\n", proof.error.c_str());
    return 2;
  }
  const MissionOutcome& outcome = proof.outcome;
  CalendarDate day;
  if (proof.record.daily && GetDateOfDayNumber(proof.record.dayNumber, &day)) {
    std::printf("day %s\n", FormatDailyDate(day).c_str());
  }
  std::printf("difficulty %s\n", GetDifficultyLabel(proof.record.difficulty));
  std::printf("outcome    %s\n", outcome.cleared ? "cleared" : "caught");
  std::printf("moves      %d\n", proof.watched.moves);
  std::printf("seconds    %d\n", proof.watched.seconds);
  std::printf("score      %d\n", outcome.score);
  std::printf("rank       %s\n", GetRankLabel(outcome.rankIndex));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pulsewake-replay <recording> | <link to a shared run>\n");
    return 2;
  }
  if (IsRunLink(argv[1])) return ProveRunLink(argv[1]);
  const Replay replay = LoadReplay(argv[1]);
  if (!replay.error.empty()) {
    std::fprintf(stderr, "pulsewake-replay: %s\n", replay.error.c_str());  // names the file
    return 2;
  }
  // Each mission's outcome as its result screen opens.
  SceneId scene = SceneId::Logo;
  int pass = 0;
  const std::vector<uint64_t> passes = PlayReplay(replay, [&] {
    ++pass;
    const SceneId now = GetScene();
    if (scene == SceneId::Mission && now == SceneId::Result) PrintOutcome(pass);
    scene = now;
  });
  const uint64_t checksum = headless::RunChecksum();

  std::printf("passes    %zu of %lld recorded\n", passes.size(), CountPasses(replay));
  std::printf("ends on   the %s\n", SceneName(GetScene()));
  std::printf("checksum  %016" PRIx64 "\n", checksum);
  if (!replay.hasChecksum) return 0;
  if (replay.checksum == checksum && static_cast<long long>(passes.size()) == CountPasses(replay)) {
    std::printf("matches the recording\n");
    return 0;
  }
  std::printf("DIFFERS from the recording (%016" PRIx64 ")\n", replay.checksum);
  return 1;
}
