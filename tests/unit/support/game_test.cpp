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
      case headless::Call::FontText: out.push_back(r); break;
      default: break;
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

namespace {

// Standard error captured for the life of the object: an abort writes its report there, which a
// test that expects the abort reads instead of leaving it in the run's output.
class CapturedStderr {
 public:
  CapturedStderr() { testing::internal::CaptureStderr(); }
  ~CapturedStderr() { Text(); }
  const std::string& Text() {
    if (!done_) {
      text_ = testing::internal::GetCapturedStderr();
      done_ = true;
    }
    return text_;
  }

 private:
  bool done_ = false;
  std::string text_;
};

}  // namespace

std::string AbortMessage(const std::function<void()>& action) {
  CapturedStderr err;
  try {
    action();
  } catch (const headless::ProcessEnded& ended) {
    EXPECT_EQ(ended.status, 1);
    const std::string box = headless::LastMessageBox();
    // The same text reaches standard error, where it is seen when no box can be shown.
    const std::string report = "Process Abort!\n" + box + "\n";
    EXPECT_EQ(err.Text().compare(0, report.size(), report), 0) << err.Text();
    EXPECT_EQ(err.Text().find("Process Abort!", 1), std::string::npos) << err.Text();
    return box;
  }
  ADD_FAILURE() << "the process did not end; standard error:\n" << err.Text();
  return "";
}

}  // namespace test
