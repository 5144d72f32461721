// The font ships only the characters tools/game_texts.py lists from the game's sources. Here the
// game itself says what it draws: every text of its recorded games and of its label tables must be
// made of listed characters, or the shipped font would lack a glyph the player sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "driver/replay.h"
#include "platform/headless/headless.h"
#include "results/score.h"
#include "scenes/select.h"
#include "scenes/title.h"

namespace {

// The tool's --chars line as code points; empty when it did not run.
std::set<unsigned> ListedCharacters(std::string* output) {
  const std::string command = "/usr/bin/python3 '" + std::string(PULSEWAKE_SOURCE_DIR) +
                              "/tools/game_texts.py' --chars 2>&1";
  std::set<unsigned> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output->append(buf, n);
  if (pclose(pipe) != 0) return out;
  for (size_t i = 0; i < output->size();) {
    const auto c = static_cast<unsigned char>((*output)[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned cp = extra ? (c & (0x3Fu >> extra)) : c;
    for (int k = 1; k <= extra && i + k < output->size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>((*output)[i + k]) & 0x3Fu);
    }
    if (cp != '\n') out.insert(cp);
    i += 1 + extra;
  }
  return out;
}

// The characters of `text` (UTF-8) that are not listed, as "U+XXXX" words.
std::string Unlisted(const std::string& text, const std::set<unsigned>& listed) {
  std::string missing;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned cp = extra ? (c & (0x3Fu >> extra)) : c;
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    if (!listed.count(cp)) {
      char name[16];
      std::snprintf(name, sizeof name, " U+%04X", cp);
      missing += name;
    }
    i += 1 + extra;
  }
  return missing;
}

TEST(GameTexts, EveryTextTheGameDrawsIsMadeOfListedCharacters) {
  std::string output;
  const std::set<unsigned> listed = ListedCharacters(&output);
  ASSERT_FALSE(listed.empty()) << "tools/game_texts.py --chars gave no characters: " << output;

  std::set<std::string> drawn;
  for (const char* name : {"easy_clear.replay", "cycle.replay"}) {
    const Replay replay = LoadReplay(std::string(PULSEWAKE_SOURCE_DIR) + "/tests/data/" + name);
    ASSERT_TRUE(replay.error.empty()) << replay.error;
    PlayReplay(replay, [&drawn] {
      for (const headless::Record& r : headless::PassRecords()) {
        if (r.call == headless::Call::FontText || r.call == headless::Call::TextWidth)
          drawn.insert(r.text);
      }
    });
  }
  // The recordings reach every screen with text: the title, the selection, a mission on its way
  // out and back, and a result with its numbers.
  for (const char* seen : {"Left Click To Start!!", "CantClear", "Mission : Infiltration",
                           "Mission : Return", "RESULT", "Left Click To Title."}) {
    EXPECT_TRUE(drawn.count(seen)) << seen << " was not drawn in the recordings";
  }
  // The label tables, whole, for the ranks and lines a recording did not reach.
  for (int i = 0; i < 8; ++i) drawn.insert(GetRankLabel(i));
  for (int i = 0; i < 5; ++i) drawn.insert(GetDifficultyLabel(i));
  for (int i = 0; i < GetCreditLineCount(); ++i) drawn.insert(GetCreditLine(i));

  for (const std::string& text : drawn) {
    EXPECT_EQ(Unlisted(text, listed), "")
        << '"' << text << "\" has characters tools/game_texts.py does not list";
  }
}

}  // namespace
