/*
 * Holds the running scene's id and the pass counter, and hands each pass to that scene's function.
 * A scene moves on by calling SetScene from inside its own pass, and the next DispatchScene reads
 * the new id. ResetAllScenes touches neither value, so the result screen follows it with SetScene
 * to reach the title.
 */
#include "scenes/scene_controller.h"
#include "scenes/scene_controller_testing.h"

#include <cstdint>

#include "app/fatal.h"
#include "mission/flow.h"
#include "results/score.h"
#include "results/screen.h"
#include "scenes/logo.h"
#include "scenes/select.h"
#include "scenes/title.h"

namespace {
// An int rather than a SceneId, so that a raw id outside the enum can reach DispatchScene's
// default branch.
int currentScene = static_cast<int>(SceneId::Logo);
int frameCount = 0;
}  // namespace

// Both go back together: the logo uses the frame count as its clock and leaves at 120.
void ResetSceneController() {
  currentScene = static_cast<int>(SceneId::Logo);
  frameCount = 0;
}

void SetScene(SceneId scene) { currentScene = static_cast<int>(scene); }
void SetSceneId(int scene) { currentScene = scene; }
SceneId GetScene() { return static_cast<SceneId>(currentScene); }

const char* GetSceneName(SceneId scene) {
  switch (scene) {
    case SceneId::Logo: return "logo";
    case SceneId::Title: return "title";
    case SceneId::Select: return "select";
    case SceneId::Mission: return "mission";
    case SceneId::Result: return "result";
  }
  return "";
}

int GetFrameCount() { return frameCount; }

void CountFrame() {
  // Wraps after 2^31 passes (over two years of running) instead of overflowing.
  frameCount = static_cast<int>(static_cast<uint32_t>(frameCount) + 1u);
}

void SetFrameCountForTest(int count) { frameCount = count; }

void DispatchScene() {
  switch (currentScene) {
    case static_cast<int>(SceneId::Logo): RunLogoScene(); break;
    case static_cast<int>(SceneId::Title): RunTitleScene(); break;
    case static_cast<int>(SceneId::Select): RunSelectScene(); break;
    case static_cast<int>(SceneId::Mission): RunMission(); break;
    case static_cast<int>(SceneId::Result): RunResultScene(); break;
    default: FatalOverrun("(from main)");
  }
}

void ResetAllScenes() {
  ResetLogoScene();
  ResetTitle();
  ResetSelection();
  ResetMission();
  ResetResults();
}
