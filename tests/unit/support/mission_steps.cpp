/*
 * Moves the character through simulated mouse input instead of setting its position. Each frame
 * polls the mouse, then steps the player, then the camera. Clicks are given in screen coordinates,
 * so field points have the current camera position subtracted, and long trips are split into legs
 * that stay in view.
 */
#include "support/mission_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "input/mouse.h"
#include "mission/camera.h"
#include "mission/player.h"
#include "platform/headless/headless.h"
#include "support/game_test.h"

namespace test {

void WalkFrame(int buttons, int x, int y) {
  headless::SetMouse(buttons, x, y);
  UpdateMouse();
  UpdateCursor();
  UpdatePlayer();
  UpdateCamera();
}

void RestartWalk() {
  ResetPlayer();
  ResetCamera();
  ResetMouse();
}

PulseRecord MakePulse(int x, int y, int radius) {
  PulseRecord r;
  r.active = 1;
  r.x = x;
  r.y = y;
  r.radius = radius;
  return r;
}

void WalkToField(int fx, int fy) {
  WalkFrame(kLeft, fx - GetCameraX(), fy - GetCameraY());
  for (int i = 0; i < 1000 && IsPlayerMoving(); ++i) WalkFrame();
}

void PlacePlayerAt(int x) {
  const int base = x - x % 10;
  for (int legs = 0; GetPlayerX() != base; ++legs) {
    ASSERT_LT(legs, 30) << "stuck at " << GetPlayerX() << " on the way to " << base;
    const int camera = GetCameraX();
    // A walk along 10-px steps stops on the multiple of 10 nearest its destination.
    int leg = base > GetPlayerX() ? std::min(base, camera + 639) : std::max(base, camera);
    // A leg ending in 5 is equally near two multiples; 645 going right becomes 644, which settles
    // on 640.
    if (leg % 10 == 5) leg += base > GetPlayerX() ? -1 : 1;  // no multiple strictly inside
    WalkToField(leg, 240);
  }
  const double part = x % 10 + 0.5;
  if (part > 1) {
    const int dy = 100;
    // Solves 10 * dx / sqrt(dx² + dy²) = part for dx: x = 47 gives part 7.5 and dx 113, landing
    // near 47.49.
    const int dx = static_cast<int>(std::lround(part * dy / std::sqrt(100 - part * part)));
    WalkFrame(kLeft, base + dx - GetCameraX(), 240 + dy);
  }
  ASSERT_EQ(GetPlayerX(), x);
}

}  // namespace test
