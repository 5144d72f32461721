// pulsewake-result-shot OUT.png SECONDS MOVES: the result screen of a cleared mission as the game
// itself draws it on the SDL platform, saved once every line has been revealed. The outcome goes in
// through the calls the judge makes on a clear; tools/take-screenshots.sh passes the time and moves
// of the recorded clear in tests/data/easy_clear.replay. Runs on SDL's dummy drivers unless told
// otherwise: no window shows, nothing plays.
#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "results/score.h"
#include "results/screen.h"
#include "scene_shot.h"
#include "scenes/scene_controller.h"

int main(int argc, char** argv) {
  int seconds = 0, moves = 0;
  if (argc != 4 || !scene_shot::ReadCount(argv[2], 0, 100000, &seconds) ||
      !scene_shot::ReadCount(argv[3], 0, 100000, &moves)) {
    std::fprintf(stderr, "usage: pulsewake-result-shot OUT.png SECONDS MOVES (0..100000 each)\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  StartGame(false);
  SetCleared(1);
  SetClearTime(seconds * 30);
  SetMoveCount(moves);
  ComputeScore();
  SetScene(SceneId::Result);
  // One line a second: the rank comes in the scene's 122nd pass.
  for (int pass = 0; pass < 200 && GetRevealStep() < 4; ++pass) UpdateAndPresentFrame();
  if (GetRevealStep() < 4) {
    std::fprintf(stderr, "pulsewake-result-shot: the result screen did not reveal its lines\n");
    return 1;
  }

  // One more pass, read back before it is presented.
  const bool saved = scene_shot::SaveNextPass("pulsewake-result-shot", argv[1]);

  const MissionOutcome& o = GetMissionOutcome();
  if (saved) {
    std::printf("%s: Cleared, %dsec, %d moves, score %d, rank %s\n", argv[1], o.clearSeconds,
                o.moves, o.score, GetRankLabel(o.rankIndex));
  }
  ShutDownGame();
  return saved ? 0 : 1;
}
