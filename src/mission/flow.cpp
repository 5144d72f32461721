#include "mission/flow.h"
#include "mission/flow_testing.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "app/fatal.h"
#include "app/geometry.h"
#include "app/palette.h"
#include "app/random.h"
#include "assets/assets.h"
#include "mission/camera.h"
#include "mission/hud.h"
#include "mission/judge.h"
#include "mission/player.h"
#include "mission/pulses.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"
#include "share/record.h"

namespace {

constexpr int kDifficulties = 5;
constexpr int kCountdownFrames = 89;
constexpr int kFadeFrames = 30;
constexpr int kMusicVolume = 150;
constexpr int kFadeVolumeStep = 5;
constexpr int kCountdownOpacity = 100;
constexpr int kCentreX = kScreenWidth / 2;
constexpr int kCentreY = kScreenHeight / 2;
constexpr int kDigitY = 228;

int difficulty = -1;
int elapsedFrames = 0;
int countdown = kCountdownFrames;
bool missionOver = false;
int fadeFrames = kFadeFrames;
int missionMusic[kDifficulties] = {-1, -1, -1, -1, -1};

void DrawCountdown() {
  platform::SetBlendMode(platform::BlendMode::Alpha, kCountdownOpacity);
  platform::DrawCircle(kCentreX, kCentreY, countdown, kGreen, true);
  platform::SetBlendMode(platform::BlendMode::None, 0);
  platform::DrawCircle(kCentreX, kCentreY, countdown, kGreen, false);

  char digit[16];
  std::snprintf(digit, sizeof digit, "%d", countdown / 30 + 1);
  const int width =
      platform::FontTextWidth(digit, static_cast<int>(std::strlen(digit)), GetFontMedium());
  platform::DrawFontText((kScreenWidth - width) / 2, kDigitY, digit, kWhite, GetFontMedium());
}

void DrawFade() {
  int v = static_cast<int>(8.5 * fadeFrames);
  // The frame that hands over to the results (fadeFrames -1) would give a factor above 255;
  // it is held fully black rather than flashing the field once more before the result screen.
  if (v < 0) v = 0;
  platform::SetBlendMode(platform::BlendMode::Alpha, 255 - v);
  platform::DrawBox(0, 0, kScreenWidth, kScreenHeight, kBlack, true);
  platform::SetBlendMode(platform::BlendMode::None, 0);
}

}  // namespace

void ResetMission() {
  difficulty = -1;
  elapsedFrames = 0;
  countdown = kCountdownFrames;
  missionOver = false;
  fadeFrames = kFadeFrames;
  missionMusic[0] = GetMusicEasy();
  missionMusic[1] = GetMusicNormal();
  missionMusic[2] = GetMusicHard();
  missionMusic[3] = GetMusicExtra();
  missionMusic[4] = GetMusicCantClear();
  // Whatever the last fade left, the next mission starts at full mission volume.
  for (int music : missionMusic) platform::SetSoundVolume(music, kMusicVolume);
  ResetCamera();
  ResetPlayer();
  ResetTurnaround();
  ResetPulses();
  ResetHud();
  ResetMissionRecord();
}

void RunMission() {
  if (difficulty < 0 || difficulty >= kDifficulties) FatalAbort("難易度が不正です。");
  const int music = missionMusic[difficulty];

  // Only a definite "not playing" restarts it: a track that failed to load answers -1 and
  // stays silent, and a looped one never ends by itself.
  if (platform::IsSoundPlaying(music) == 0) platform::StartSound(music, platform::PlayType::Loop);

  // The record only looks on: it reads what the rules read, after they have read it.
  if (countdown == kCountdownFrames && !missionOver)
    StartMissionRecord(difficulty, GetRandomState());

  if (missionOver) {
    if (fadeFrames == 0) {
      platform::StopSound(music);
      SetScene(SceneId::Result);  // from the next pass; this one still draws
    }
    fadeFrames -= 1;
    platform::SetSoundVolume(music, kFadeVolumeStep * fadeFrames);
  } else if (countdown > 0) {
    countdown -= 1;
  } else {
    UpdatePlayer();
    int clickX = 0, clickY = 0;
    if (GetClickTaken(&clickX, &clickY)) RecordMissionClick(elapsedFrames, clickX, clickY);
    UpdatePulses(elapsedFrames);
    UpdateCamera();
    UpdateHudValues(elapsedFrames);
    JudgeMission(elapsedFrames);
    if (missionOver) EndMissionRecord(elapsedFrames);
  }

  DrawField();
  DrawPlayer();
  DrawPulses();
  UpdateUI();

  if (countdown > 0) {
    DrawCountdown();
  } else if (missionOver) {
    DrawFade();
  } else {
    // Counted after the play step, so the frame that ends the countdown hands 1 to the first
    // play frame, and the frame that ends the mission keeps the value the judge saw. It stops at
    // its maximum (over two years of play) rather than wrap: a clear never gets negative seconds.
    if (elapsedFrames < INT_MAX) elapsedFrames += 1;
  }
}

void SetDifficulty(int d) { difficulty = d; }
int GetDifficulty() { return difficulty; }
void EndMission() { missionOver = true; }

int GetCountdown() { return countdown; }
int GetElapsedFrames() { return elapsedFrames; }
void SetElapsedFramesForTest(int frames) { elapsedFrames = frames; }
bool IsMissionOver() { return missionOver; }
int GetFadeFrames() { return fadeFrames; }
