#include "share/watch.h"

#include <cstddef>

#include "app/random.h"
#include "assets/assets.h"
#include "input/mouse.h"
#include "mission/flow.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"

namespace {

MissionRecord watched;
bool watching = false;
size_t nextClick = 0;
int lastX = 0;
int lastY = 0;

// The player has the mouse back: the stand-in is done and nothing is watched any more.
bool HandBack() {
  watching = false;
  return false;
}

// The mouse of the pass about to run: the button down, at the recorded cursor, in a play pass with
// a click; let go otherwise. Done once the result shows, or if the mission outlasts its record (a
// record that does not play as it says): the player has the mouse back either way.
bool WatchedMouse(int* buttons, int* x, int* y) {
  if (GetScene() != SceneId::Mission) return HandBack();
  *buttons = 0;
  if (GetCountdown() == 0 && !IsMissionOver()) {
    const int pass = GetElapsedFrames();
    if (pass > watched.passes) return HandBack();
    // Asked once a pass: a click is passed over once its pass has gone.
    while (nextClick < watched.clicks.size() && watched.clicks[nextClick].pass < pass) ++nextClick;
    if (nextClick < watched.clicks.size() && watched.clicks[nextClick].pass == pass) {
      const MissionClick& click = watched.clicks[nextClick];
      *buttons = 1;
      lastX = click.x;
      lastY = click.y;
    }
  }
  *x = lastX;
  *y = lastY;
  return true;
}

}  // namespace

void StartWatching(const MissionRecord& record) {
  watched = record;
  watching = true;
  nextClick = 0;
  lastX = 0;
  lastY = 0;
  // Whatever was under way stops; the mission starts from its first pass.
  platform::StopSound(GetMusicTitle());
  ResetMission();
  SetDifficulty(record.difficulty);
  SetRandomState(record.randomState);
  if (record.daily) MarkNextMissionDaily(record.dayNumber);
  SetScene(SceneId::Mission);
  SetMouseStandIn(WatchedMouse);
}

void ResetWatching() {
  watching = false;
  nextClick = 0;
}

bool IsWatching() { return watching; }

void StopWatching() {
  watching = false;
  SetMouseStandIn(nullptr);
  // As a result's click does: every scene from the start, so the player's next mission is a new
  // one. The title's own track, started on its first pass, ends the mission's.
  ResetAllScenes();
  SetScene(SceneId::Title);
}
