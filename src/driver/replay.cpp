#include "driver/replay.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/shell.h"
#include "mission/flow.h"
#include "mission/player.h"
#include "platform/headless/headless.h"
#include "scenes/scene_controller.h"
#include "share/run_link.h"
#include "share/watch.h"

namespace {

constexpr const char* kHeader = "pulsewake-replay 1";
constexpr size_t kChecksumDigits = 16;

bool IsChecksumText(const std::string& text) {
  return text.size() == kChecksumDigits &&
         std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool IsCursorInReach(int v) { return v >= -kMaxReplayCursor && v <= kMaxReplayCursor; }

enum class LineRead { Line, End, TooLong, Failed };

// One line into `line`, never more than kMaxReplayLineChars of it (and a CR before the LF): a
// longer one is no recording's, and is not read on. A failed read is told from the file's end by
// the stream's error flag, which every C library keeps (a C++ stream may take one for the other).
LineRead ReadLine(std::FILE* in, std::string& line) {
  line.clear();
  errno = 0;
  int c = 0;
  while ((c = std::getc(in)) != EOF && c != '\n') {
    if (line.size() > static_cast<size_t>(kMaxReplayLineChars)) return LineRead::TooLong;
    line += static_cast<char>(c);
  }
  if (c == EOF && std::ferror(in)) return LineRead::Failed;
  if (c == EOF && line.empty()) return LineRead::End;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > static_cast<size_t>(kMaxReplayLineChars)) return LineRead::TooLong;
  return LineRead::Line;
}

// Where the game's own record of a watched run first parts from the link's, in a player's words.
std::string HowItDiffers(const MissionRecord& said, const MissionRecord& played) {
  if (played.passes != said.passes) {
    return "it ends in pass " + std::to_string(played.passes) + ", not " +
           std::to_string(said.passes) + " as it says";
  }
  size_t i = 0;
  while (i < said.clicks.size() && i < played.clicks.size() && said.clicks[i] == played.clicks[i])
    ++i;
  if (i < said.clicks.size()) {
    return "the game does not take its click " + std::to_string(i + 1) + " as it says";
  }
  return "the game takes a click " + std::to_string(i + 1) + " it does not hold";
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    }
  }
  return out;
}

void AppendPass(Replay& replay, int buttons, int x, int y) {
  if (!replay.runs.empty()) {
    ReplayRun& last = replay.runs.back();
    // A run never grows past what a file may hold: a longer one goes on in a new run.
    if (last.buttons == buttons && last.x == x && last.y == y && last.passes < kMaxReplayPasses) {
      last.passes += 1;
      return;
    }
  }
  replay.runs.push_back({1, buttons, x, y});
}

long long CountPasses(const Replay& replay) {
  long long total = 0;
  for (const ReplayRun& run : replay.runs) total += run.passes;
  return total;
}

Replay LoadReplay(const std::string& path) {
  Replay replay;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
  if (!file) {
    replay.error = "cannot open " + Printable(path);
    return replay;
  }
  std::string text;
  int number = 0;
  bool sawHeader = false, sawClock = false;
  int passes = 0;  // so far; never above kMaxReplayPasses
  auto fail = [&](const std::string& why) {
    replay.error = Printable(path) + ":" + std::to_string(number) + ": " + why;
    return replay;
  };
  for (;;) {
    const LineRead read = ReadLine(file.get(), text);
    if (read == LineRead::End) break;
    ++number;
    if (read == LineRead::Failed) {
      const int cause = errno;
      return fail(std::string("cannot read the file (") +
                  (cause != 0 ? std::strerror(cause) : "a read error") + ")");
    }
    if (read == LineRead::TooLong) {
      return fail("line longer than " + std::to_string(kMaxReplayLineChars) +
                  " characters, more than any recording's");
    }
    if (text.empty() || text[0] == '#') continue;
    // Quoted in messages as it can be shown: a file may hold anything.
    const std::string line = Printable(text);
    if (!sawHeader) {
      if (text != kHeader) return fail("not a replay (expected \"" + std::string(kHeader) + "\")");
      sawHeader = true;
      continue;
    }
    if (replay.hasChecksum) return fail("nothing may follow the checksum");
    std::istringstream fields(text);
    std::string first;
    fields >> first;
    if (first == "clock") {
      if (sawClock || !(fields >> replay.clockStart)) return fail("bad clock line");
      // The clock never reads below 0; a negative start is a hand-made file, not a recording.
      if (replay.clockStart < 0) return fail("negative clock in line \"" + line + "\"");
      sawClock = true;
    } else if (first == "checksum") {
      std::string hex;
      if (!(fields >> hex)) return fail("bad checksum line");
      // Exactly the 16 digits a recording writes: strtoull alone would also take a sign, a 0x and
      // too many digits (saturating), and a bad file would then look like a run that differs.
      if (!IsChecksumText(hex)) {
        return fail("bad checksum line \"" + line + "\" (expected 16 hex digits)");
      }
      replay.checksum = std::strtoull(hex.c_str(), nullptr, 16);
      replay.hasChecksum = true;
    } else {
      if (!sawClock) return fail("the clock line must come before the passes");
      ReplayRun run;
      long long count = 0;  // read wide, so a count too large for a run is named as such
      std::istringstream all(text);
      if (!(all >> count >> run.buttons >> run.x >> run.y) || count < 1) {
        return fail("bad pass line \"" + line + "\"");
      }
      std::string extra;
      if (all >> extra) return fail("bad pass line \"" + line + "\"");
      if (!IsCursorInReach(run.x) || !IsCursorInReach(run.y)) {
        return fail("cursor beyond " + std::to_string(kMaxReplayCursor) + " px in line \"" + line +
                    "\"");
      }
      if (count > kMaxReplayPasses - passes) {
        return fail("more than " + std::to_string(kMaxReplayPasses) +
                    " passes in all (10 hours of play), the most a recording may hold");
      }
      run.passes = static_cast<int>(count);
      passes += run.passes;
      replay.runs.push_back(run);
    }
    std::string extra;
    if ((first == "clock" || first == "checksum") && fields >> extra) {
      return fail("trailing text on line \"" + line + "\"");
    }
  }
  if (!sawHeader) return fail("empty file");
  if (!sawClock) return fail("no clock line");
  return replay;
}

bool SaveReplay(const std::string& path, const Replay& replay) {
  std::ofstream out(path);
  if (!out) return false;
  out << kHeader << "\n";
  out << "clock " << replay.clockStart << "\n";
  for (const ReplayRun& run : replay.runs) {
    out << run.passes << ' ' << run.buttons << ' ' << run.x << ' ' << run.y << "\n";
  }
  if (replay.hasChecksum) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, replay.checksum);
    out << "checksum " << hex << "\n";
  }
  return static_cast<bool>(out.flush());
}

std::vector<uint64_t> PlayReplay(const Replay& replay, const std::function<void()>& afterPass) {
  std::vector<uint64_t> checksums;
  // A recording made in code may be longer than a file may hold; room for more comes as it plays.
  checksums.reserve(
      static_cast<size_t>(std::min<long long>(CountPasses(replay), kMaxReplayPasses)));
  headless::Reset(replay.clockStart);
  try {
    StartGame(false);
    for (const ReplayRun& run : replay.runs) {
      for (int i = 0; i < run.passes; ++i) {
        headless::SetMouse(run.buttons, run.x, run.y);
        if (!PumpFrameAndWait()) return checksums;
        checksums.push_back(headless::PassChecksum());
        if (afterPass) afterPass();
      }
    }
  } catch (const headless::ProcessEnded&) {
    // A run that aborts is a result too: the caller sees fewer checksums than passes.
  }
  return checksums;
}

WatchedRun WatchRecord(const MissionRecord& record) {
  // The countdown, the recorded play, the fade and a little more: a run that has not shown its
  // result by then never will.
  constexpr long long kSparePasses = 200;
  const long long limit = static_cast<long long>(record.passes) + kSparePasses;
  WatchedRun run;
  headless::Reset(0);
  try {
    StartGame(false);
    StartWatching(record);
    for (long long pass = 0; pass < limit && GetScene() != SceneId::Result; ++pass) {
      if (!PumpFrameAndWait()) break;
    }
  } catch (const headless::ProcessEnded&) {
    return run;
  }
  run.reachedResult = GetScene() == SceneId::Result;
  run.recorded = GetMissionRecord();
  run.moves = GetMoveCount();
  run.seconds = GetElapsedFrames() / 30;
  return run;
}

RunProof ProveRunText(const std::string& text) {
  RunProof proof;
  const RunLinkResult unpacked = UnpackRunLink(text);
  if (!unpacked.ok) {
    proof.newer = unpacked.newer;
    proof.error = unpacked.error;
    return proof;
  }
  proof.record = unpacked.record;
  proof.watched = WatchRecord(proof.record);
  // The game keeps its own record as it plays: the run is what the link says only if they agree.
  if (!proof.watched.reachedResult) {
    proof.error =
        "This shared run does not play as its link says: it shows no result within its length.";
    return proof;
  }
  if (!(proof.watched.recorded == proof.record)) {
    proof.error = "This shared run does not play as its link says: " +
                  HowItDiffers(proof.record, proof.watched.recorded) + ".";
    return proof;
  }
  proof.outcome = GetMissionOutcome();
  proof.ok = true;
  return proof;
}
