#include "mission/camera.h"

#include "app/geometry.h"
#include "app/palette.h"
#include "assets/assets.h"
#include "mission/player.h"
#include "platform/platform.h"

namespace {

constexpr int kGridPeriod = 80;
constexpr int kZoneOpacity = 150;

int cameraX = 0;
int cameraY = 0;
int gridOffsetX = 0;
int gridOffsetY = 0;

}  // namespace

void ResetCamera() {
  cameraX = 0;
  cameraY = 0;
  gridOffsetX = 0;
  gridOffsetY = 0;
}

void UpdateCamera() {
  // Keeps the character at the middle of the screen except near the field's ends.
  cameraX = GetPlayerX() - kScreenWidth / 2;
  cameraY = GetPlayerY() - kScreenHeight / 2;
  if (cameraX < 0) cameraX = 0;
  if (cameraX + kScreenWidth >= kFieldWidth) cameraX = kFieldWidth - kScreenWidth;
  if (cameraY < 0) cameraY = 0;
  // The field is exactly one screen high, so this always lands on 0.
  if (cameraY + kScreenHeight > kFieldHeight) cameraY = 0;
  gridOffsetX = cameraX % kGridPeriod;
  gridOffsetY = cameraY % kGridPeriod;
}

void DrawField() {
  // One picture, not tiled: its pattern repeats every 80 px, so shifting it by the camera's
  // phase makes it scroll with the field.
  platform::DrawPicture(-gridOffsetX, -gridOffsetY, GetImageGrid(), true);
  platform::SetBlendMode(platform::BlendMode::Alpha, kZoneOpacity);
  // Both zones every frame, on screen or not; drawing clips them.
  platform::DrawBox(0 - cameraX, 0 - cameraY, kZoneWidth - cameraX, kFieldHeight - cameraY, kGreen,
                    true);
  platform::DrawBox(kFieldWidth - kZoneWidth - cameraX, 0 - cameraY, kFieldWidth - cameraX,
                    kFieldHeight - cameraY, kRed, true);
  platform::SetBlendMode(platform::BlendMode::None, 0);
}

int GetCameraX() { return cameraX; }
int GetCameraY() { return cameraY; }
int GetGridOffsetX() { return gridOffsetX; }
int GetGridOffsetY() { return gridOffsetY; }
