// A fixture that runs the real game code on the headless platform, pass by pass.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "platform/headless/headless.h"

namespace test {

constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kMiddle = 4;

// Records of the latest pass that are of one kind.
std::vector<headless::Record> Records(headless::Call call);
// Records of the latest pass that draw something (pictures, circles, boxes, texts).
std::vector<headless::Record> Drawings();
// Texts drawn in the latest pass, in order.
std::vector<std::string> DrawnTexts();
bool Drew(const std::string& text);

// Runs `action`, which must end the process; returns the text of the box it showed.
// Fails the test if the process did not end, or ended with a status other than 1.
std::string AbortMessage(const std::function<void()>& action);

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(kClockStart); }

  // Starts a run: window, seed from the clock, assets, reset of all scenes.
  void Start() { StartGame(false); }
  // One pass with the mouse as given (buttons, cursor), as the player holds it during that pass.
  bool Pass(int buttons = 0, int x = 0, int y = 0) {
    headless::SetMouse(buttons, x, y);
    return PumpFrameAndWait();
  }
  void Passes(int count, int buttons = 0, int x = 0, int y = 0) {
    for (int i = 0; i < count; ++i) Pass(buttons, x, y);
  }
  // A press in one pass, released in the next.
  void Click(int x, int y) {
    Pass(kLeft, x, y);
    Pass(0, x, y);
  }

  static constexpr int kClockStart = 1000;
};

}  // namespace test
