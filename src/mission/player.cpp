#include "mission/player.h"

#include <algorithm>

#include "app/exact_math.h"
#include "app/geometry.h"
#include "assets/assets.h"
#include "input/mouse.h"
#include "mission/camera.h"
#include "platform/platform.h"

namespace {

constexpr double kStartX = 40.0;
constexpr double kStartY = 240.0;
constexpr double kStep = 10.0;
constexpr double kArrival = 5.0;

double posX = kStartX;
double posY = kStartY;
int targetX = 40;
int targetY = 240;
double velX = 0.0;
double velY = 0.0;
bool moving = false;
int moveCount = 0;
bool clickTaken = false;
int takenX = 0;
int takenY = 0;

}  // namespace

void ResetPlayer() {
  posX = kStartX;
  posY = kStartY;
  targetX = 40;
  targetY = 240;
  velX = 0.0;
  velY = 0.0;
  moving = false;
  moveCount = 0;
  clickTaken = false;
  takenX = 0;
  takenY = 0;
}

void UpdatePlayer() {
  // The camera has not moved yet this frame: this is the picture the player clicked on.
  const int cx = GetCameraX();
  const int cy = GetCameraY();
  moving = false;
  clickTaken = ConsumeClick();
  if (clickTaken) {
    moveCount += 1;
    // The platform does not clamp the cursor (a pointer may lie off the window); held within
    // reach, far beyond any screen, the sums here and in the drawing cannot overflow.
    takenX = std::clamp(GetCursorX(), -kCursorReach, kCursorReach);
    takenY = std::clamp(GetCursorY(), -kCursorReach, kCursorReach);
    targetX = cx + takenX;
    targetY = cy + takenY;
    // Aimed once per click from whole-pixel differences; the step then stays fixed. The game's
    // own atan2, cos and sin, not the C library's: the same last bit on every target.
    const int dx = static_cast<int>(targetX - posX);
    const int dy = static_cast<int>(targetY - posY);
    const double angle = ExactAtan2(dy, dx);
    velX = kStep * ExactCos(angle);
    velY = kStep * ExactSin(angle);
  }
  // Stops only strictly inside the window; a step that jumps over it keeps walking.
  if (posX <= targetX - kArrival || posX >= targetX + kArrival || posY <= targetY - kArrival ||
      posY >= targetY + kArrival) {
    posX += velX;
    posY += velY;
    moving = true;
  }
  if (posX < 0.0) posX = 0.0;
  if (posY < 0.0) posY = 0.0;
  if (posX > kFieldWidth) posX = kFieldWidth;
  if (posY > kFieldHeight) posY = kFieldHeight;
}

void DrawPlayer() {
  const int cx = GetCameraX();
  const int cy = GetCameraY();
  platform::DrawPicture(static_cast<int>(posX - 11 - cx), static_cast<int>(posY - 9 - cy),
                        GetImageCharacter(), true);
  if (moving) {
    platform::DrawPicture(targetX - 25 - cx, targetY - 25 - cy, GetImageCrosshair(), true);
  }
}

int GetPlayerX() { return static_cast<int>(posX); }
int GetPlayerY() { return static_cast<int>(posY); }
int GetMoveCount() { return moveCount; }

bool GetClickTaken(int* x, int* y) {
  if (!clickTaken) return false;
  *x = takenX;
  *y = takenY;
  return true;
}
double GetPlayerPosX() { return posX; }
double GetPlayerPosY() { return posY; }
int GetTargetX() { return targetX; }
int GetTargetY() { return targetY; }
bool IsPlayerMoving() { return moving; }
