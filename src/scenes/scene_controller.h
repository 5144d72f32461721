// Which scene runs, the frame counter, and the reset of every scene's state for a new game.
#pragma once

enum class SceneId : int { Logo = 0, Title = 1, Select = 2, Mission = 3, Result = 4 };

void ResetSceneController();  // program start: Logo, frameCount 0
void SetScene(SceneId scene);  // takes effect from the next pass
SceneId GetScene();
// The scene's name for whoever watches the passes from outside (a page, a benchmark): "logo",
// "title", "select", "mission", "result"; "" for an id that is no scene.
const char* GetSceneName(SceneId scene);

int GetFrameCount();  // passes completed since the loop began; never reset by a new game
void CountFrame();

// Runs the current scene's per-pass operation once; any other id ends the program.
void DispatchScene();

// Puts the logo, title, selection, mission and results back to their start values, in that order.
void ResetAllScenes();
