// The camera that follows the character across the 5920-px field, and the field's drawing:
// the scrolling grid, the green start zone and the red goal zone.
#pragma once

void ResetCamera();
void UpdateCamera();
void DrawField();

int GetCameraX();  // 0..5280
int GetCameraY();  // always 0: the field is one screen high
int GetGridOffsetX();
int GetGridOffsetY();
