// The full-screen switch: the raw command-line rule over the shared table of cases, the words rule
// where the system has no raw command line, and the shell taking whichever the platform offers.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/game_test.h"

namespace {

struct Case {
  bool full;
  std::string raw;
  std::string text;
};

std::string Unescape(std::string s) {
  for (size_t at; (at = s.find("<TAB>")) != std::string::npos;) s.replace(at, 5, "\t");
  return s;
}

// tests/data/command_lines.txt: "full|window [raw] [text]" a line.
std::vector<Case> ReadCases() {
  std::ifstream in(std::string(PULSEWAKE_SOURCE_DIR) + "/tests/data/command_lines.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t open1 = line.find('[');
    const size_t close2 = line.rfind(']');
    const size_t open2 = line.rfind('[');
    const size_t close1 = line.rfind(']', open2);
    if (open1 == std::string::npos || close2 == std::string::npos || open2 <= open1 ||
        close1 == std::string::npos || close1 < open1) {
      ADD_FAILURE() << "unreadable case: " << line;
      continue;
    }
    const std::string word = line.substr(0, line.find(' '));
    EXPECT_TRUE(word == "full" || word == "window") << line;
    cases.push_back({word == "full", Unescape(line.substr(open1 + 1, close1 - open1 - 1)),
                     Unescape(line.substr(open2 + 1, close2 - open2 - 1))});
  }
  return cases;
}

TEST(CommandLine, RawLinesGiveTheTextAfterTheNameAndFullScreenOnlyForExactlyFull) {
  const std::vector<Case> cases = ReadCases();
  ASSERT_GE(cases.size(), 20u);
  int fullCount = 0;
  for (const Case& c : cases) {
    const char* text = CommandLineText(c.raw.c_str());
    EXPECT_EQ(text, c.text) << "raw [" << c.raw << "]";
    // The text is the raw line's own tail, not a copy.
    EXPECT_GE(text, c.raw.c_str());
    EXPECT_LE(text, c.raw.c_str() + c.raw.size());
    EXPECT_EQ(IsFullScreenText(text), c.full) << "raw [" << c.raw << "]";
    // The words do not matter once the system has a raw line.
    const char* words[] = {"pulsewake", "full"};
    EXPECT_EQ(WantsFullScreen(c.raw.c_str(), 2, words), c.full) << "raw [" << c.raw << "]";
    fullCount += c.full;
  }
  EXPECT_GT(fullCount, 3);
}

TEST(CommandLine, WithoutARawLineOnlyTheExactWordFullAloneGivesFullScreen) {
  struct WordsCase {
    std::vector<const char*> argv;
    bool full;
  };
  const WordsCase cases[] = {
      {{"pulsewake", "full"}, true},
      {{"/opt/my games/pulsewake", "full"}, true},  // a path with blanks is still one word
      {{"pulsewake"}, false},
      {{"pulsewake", "FULL"}, false},
      {{"pulsewake", "Full"}, false},
      {{"pulsewake", "full "}, false},
      {{"pulsewake", "full", "x"}, false},
      {{"pulsewake", "-full"}, false},
      {{"pulsewake", ""}, false},
  };
  for (const WordsCase& c : cases) {
    EXPECT_EQ(WantsFullScreen(nullptr, static_cast<int>(c.argv.size()), c.argv.data()), c.full)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)") << " with " << c.argv.size() << " words";
  }
}

// The shell asks the platform for the raw line: the window it opens says which rule was used.
bool FullScreenChosenByRunGame(const char* raw, std::vector<const char*> argv) {
  headless::Reset();
  headless::SetRawCommandLine(raw);
  headless::FailWindowStart("stop right after the window mode is chosen");
  test::AbortMessage([&] { RunGame(static_cast<int>(argv.size()), argv.data()); });
  const auto& records = headless::PassRecords();
  EXPECT_FALSE(records.empty());
  EXPECT_EQ(records.empty() ? headless::Call::Present : records[0].call,
            headless::Call::StartWindow);
  return !records.empty() && records[0].flag;
}

TEST(CommandLine, TheGameTakesTheRawLineWhenThePlatformHasOne) {
  // The words a C runtime would make of each line disagree with the raw rule.
  EXPECT_TRUE(FullScreenChosenByRunGame("\"C:\\Program Files\\Pulsewake\\Pulsewake.exe\" full",
                                        {"C:\\Program Files\\Pulsewake\\Pulsewake.exe"}));
  EXPECT_FALSE(FullScreenChosenByRunGame("Pulsewake.exe \"full\"", {"Pulsewake.exe", "full"}));
  EXPECT_FALSE(FullScreenChosenByRunGame("Pulsewake.exe full ", {"Pulsewake.exe", "full"}));
  // No raw line (Linux): the words decide.
  EXPECT_TRUE(FullScreenChosenByRunGame(nullptr, {"pulsewake", "full"}));
  EXPECT_FALSE(FullScreenChosenByRunGame(nullptr, {"pulsewake", "full", "x"}));
}

}  // namespace
