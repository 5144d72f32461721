#include "mission/camera.h"

// Placeholder until the camera lands.
void ResetCamera() {}
void UpdateCamera() {}
void DrawField() {}
int GetCameraX() { return 0; }
int GetCameraY() { return 0; }
int GetGridOffsetX() { return 0; }
int GetGridOffsetY() { return 0; }
