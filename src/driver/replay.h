// Recorded runs: the clock the run started at (which seeds the game) and the mouse of every pass,
// run-length encoded, played back on the headless platform from the very first pass.
//
// File format, one item a line:
//   pulsewake-replay 1
//   clock <start ms>               (0..2147483647, as the clock reads)
//   <passes> <buttons> <x> <y>     (as many lines as needed, passes >= 1, x and y each within
//                                   -kMaxReplayCursor..kMaxReplayCursor)
//                                  (all lines together at most kMaxReplayPasses passes)
//   checksum <16 hex digits>       (optional, last: headless::RunChecksum() after the recording)
// Blank lines and lines starting with '#' are ignored. Lines may end in CR LF as well as LF, so a
// file that went through a Windows editor is the same recording. No line is longer than
// kMaxReplayLineChars (its CR aside).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/geometry.h"
#include "results/score.h"
#include "share/record.h"

// The longest recording a file may hold: ten hours at 30 passes a second. A file that asks for more
// is rejected before anything is sized or played by its numbers.
constexpr int kMaxReplayPasses = 10 * 60 * 60 * 30;
// The farthest a recorded cursor may lie from the drawing area's corner, either way on either axis:
// the most the game takes from a mouse, far beyond any screen.
constexpr int kMaxReplayCursor = kCursorReach;
// The longest line read: a recording's lines are a few dozen characters, and a file with a longer
// one is refused at that line rather than read whole into memory.
constexpr int kMaxReplayLineChars = 1024;

struct ReplayRun {
  int passes = 0;
  int buttons = 0;
  int x = 0;
  int y = 0;
};

struct Replay {
  int clockStart = 0;
  std::vector<ReplayRun> runs;
  bool hasChecksum = false;
  uint64_t checksum = 0;
  std::string error;  // set by LoadReplay when the file could not be read; empty otherwise
};

// Adds one pass to the end of the recording, joining it to the last run when the mouse is the same.
void AppendPass(Replay& replay, int buttons, int x, int y);
long long CountPasses(const Replay& replay);

// A run of more passes than kMaxReplayPasses, or runs that add up to more, a cursor beyond
// kMaxReplayCursor, a negative clock, a checksum of other than 16 hex digits and a line longer than
// kMaxReplayLineChars are errors like any other malformed line, and so is a failed read (never
// taken for the file's end): `error` names the file and the line, quoting it through Printable.
Replay LoadReplay(const std::string& path);

// The text with every byte but printable ASCII shown as \xNN: what a file or a link holds, fit to be
// quoted in a message without a control character reaching the terminal.
std::string Printable(const std::string& text);
// False when the file could not be written.
bool SaveReplay(const std::string& path, const Replay& replay);

// Starts a fresh run with the recorded clock and feeds it every recorded pass. Returns the checksum
// of each pass (headless::PassChecksum()); the chained one is headless::RunChecksum() afterwards.
// Stops early if the window closes or the process ends.
// `afterPass`, when given, runs after every pass (to watch the game as it plays).
std::vector<uint64_t> PlayReplay(const Replay& replay,
                                 const std::function<void()>& afterPass = nullptr);

// A shared run (a mission's record) watched on the headless platform from a fresh start, as the
// page plays it. `recorded` is the record the game kept as it played: equal to the one given when
// the run plays as it says.
struct WatchedRun {
  bool reachedResult = false;  // the result screen showed within the record's length
  MissionRecord recorded;
  int moves = 0;
  int seconds = 0;  // whole seconds of play
};
WatchedRun WatchRecord(const MissionRecord& record);

// A shared run's text (what follows "#run=") read and watched as the verifier does: `ok` only when
// the link is sound and its mission, watched from a fresh start, keeps the same record as the link
// holds and shows its result. `error` says why not, in a player's words. The outcome is the
// result screen's, read when `ok`.
struct RunProof {
  bool ok = false;
  bool newer = false;  // a sound text from a newer version of the game
  std::string error;
  MissionRecord record;
  WatchedRun watched;
  MissionOutcome outcome;
};
RunProof ProveRunText(const std::string& text);
