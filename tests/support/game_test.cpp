/*
 * Picks out of the headless platform's pass records what a test wants to check, and turns an ended
 * process into its message. The record filters return copies in the order of the calls. Drew
 * matches whole strings among the FontText records only, so text drawn as PlainText is not found
 * by it.
 */
#include "support/game_test.h"

namespace test {

std::vector<headless::Record> Records(headless::Call call) {
  std::vector<headless::Record> out;
  for (const headless::Record& r : headless::PassRecords()) {
    if (r.call == call) out.push_back(r);
  }
  return out;
}

std::vector<headless::Record> Drawings() {
  std::vector<headless::Record> out;
  for (const headless::Record& r : headless::PassRecords()) {
    switch (r.call) {
      case headless::Call::Picture:
      case headless::Call::Circle:
      case headless::Call::Box:
      case headless::Call::PlainText:
      case headless::Call::FontText:
        out.push_back(r);
        break;
      default:
        break;
    }
  }
  return out;
}

std::vector<std::string> DrawnTexts() {
  std::vector<std::string> out;
  for (const headless::Record& r : Records(headless::Call::FontText)) out.push_back(r.text);
  return out;
}

bool Drew(const std::string& text) {
  for (const std::string& t : DrawnTexts()) {
    if (t == text) return true;
  }
  return false;
}

// The headless platform ends the process by throwing ProcessEnded, which is caught here; a status
// other than 1 fails the test but the message is still returned.
std::string AbortMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const headless::ProcessEnded& ended) {
    EXPECT_EQ(ended.status, 1);
    return headless::LastMessageBox();
  }
  ADD_FAILURE() << "the process did not end";
  return "";
}

}  // namespace test
