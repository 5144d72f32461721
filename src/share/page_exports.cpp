// A shared run on a page: the link's text of the mission whose result shows, and watching the
// mission a link's text holds. The page (web/share.js) calls these; the rules never do.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "results/score.h"
#include "scenes/select.h"
#include "share/record.h"
#include "share/run_link.h"
#include "share/watch.h"

namespace {

MissionRecord pending;
bool hasPending = false;
std::string answer;  // the latest text handed to the page; it copies it at once
std::string error;  // why the latest link was refused or not offered; empty when it was

}  // namespace

// The longest text worth handing over: the page cuts a longer one to this plus one character, so
// the refusal names the limit without the whole of it crossing over.
extern "C" EMSCRIPTEN_KEEPALIVE int pulsewake_run_limit() {
  return static_cast<int>(kMaxRunLinkChars);
}

// Reads a link's text: the difficulty (0..4) of a sound one, kept for pulsewake_run_watch; -1 for
// a damaged one, -2 for one from a newer version, with the reason in pulsewake_run_error.
extern "C" EMSCRIPTEN_KEEPALIVE int pulsewake_run_open(const char* text) {
  const RunLinkResult result = UnpackRunLink(text ? text : "");
  hasPending = result.ok;
  if (!result.ok) {
    error = result.error;
    return result.newer ? -2 : -1;
  }
  pending = result.record;
  error.clear();
  return pending.difficulty;
}

// Why the link just opened was refused, or why the mission just ended has no link to offer; ""
// when neither.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pulsewake_run_error() { return error.c_str(); }

extern "C" EMSCRIPTEN_KEEPALIVE const char* pulsewake_difficulty_label(int difficulty) {
  return GetDifficultyLabel(difficulty);
}

// Starts the opened run's mission from the next pass; 0 when none was opened.
extern "C" EMSCRIPTEN_KEEPALIVE int pulsewake_run_watch() {
  if (!hasPending) return 0;
  hasPending = false;
  StartWatching(pending);
  return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE int pulsewake_run_watching() { return IsWatching() ? 1 : 0; }

// The viewer stops watching: the title from the next pass, the player's own game from there.
extern "C" EMSCRIPTEN_KEEPALIVE void pulsewake_run_stop() {
  hasPending = false;
  StopWatching();
}

// The link's text of the mission just ended, or "" while there is none and when it is too long to
// share (pulsewake_run_error then says so).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pulsewake_run_link() {
  answer = IsMissionRecordComplete() ? PackRunLink(GetMissionRecord()) : "";
  error = IsMissionRecordComplete() && answer.empty() ? kRunTooLongToShare : "";
  return answer.c_str();
}

// The ended mission in words: "Easy, cleared: score 893, rank A".
extern "C" EMSCRIPTEN_KEEPALIVE const char* pulsewake_run_summary() {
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
