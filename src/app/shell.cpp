#include "app/shell.h"

#include "app/command_line.h"
#include "app/fatal.h"
#include "app/pacing.h"
#include "app/palette.h"
#include "app/random.h"
#include "assets/assets.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"
#include "share/watch.h"

void StartGame(bool fullScreen) {
  // Program-start values; a process runs this once, tests once per simulated run.
  ResetFramePacing();
  ResetMouse();
  ResetWatching();
  ResetSceneController();

  if (!platform::StartWindow(fullScreen, "Pulsewake")) {
    FatalAbort("DxLibの初期化に失敗しました。");
  }
  SetScene(SceneId::Logo);
  SeedRandom(static_cast<uint32_t>(platform::GetMilliseconds()));

  // Loading takes a moment on a cold disk: say so before it starts.
  platform::DrawPlainText(0, 0, "Please wait...", kWhite);
  platform::Present();

  LoadAssets();
  ResetAllScenes();
}

void UpdateAndPresentFrame() {
  StartFramePacing();
  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  UpdateMouse();
  UpdateCursor();
  DispatchScene();
  platform::Present();
  CountFrame();
}

bool PumpFrameAndWait() {
  if (!platform::PumpEvents()) return false;
  UpdateAndPresentFrame();
  FinishFramePacing();
  return true;
}

void ShutDownGame() { platform::ShutDown(); }

bool StepOrShutDown() {
  const char* scene = GetSceneName(GetScene());  // the one this pass runs
  const bool open = PumpFrameAndWait();
  platform::NotePass(scene, GetSecondPasses());
  if (!open) ShutDownGame();
  return open;
}

int RunGame(int argc, const char* const* argv) {
  StartGame(WantsFullScreen(platform::RawCommandLine(), argc, argv));
  platform::RunLoop(StepOrShutDown);
  return 0;
}
