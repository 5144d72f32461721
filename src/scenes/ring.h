// The front end's one decoration: a circle that grows a fixed step each time it is drawn, shown
// as a translucent disc under a solid outline.
#pragma once

#include <cstdint>

struct Ring {
  int x = 0;
  int y = 0;
  int radius = 0;  // drawn at this radius next
  int lineColor = 0;
  int growth = 0;  // added to radius after each draw
  int fillColor = 0;
};

int GetRingX(const Ring& ring);
int GetRingY(const Ring& ring);
int GetRingRadius(const Ring& ring);
int GetRingLineColor(const Ring& ring);
int GetRingGrowth(const Ring& ring);
int GetRingFillColor(const Ring& ring);
void SetRingX(Ring& ring, int x);
void SetRingY(Ring& ring, int y);
void SetRingRadius(Ring& ring, int radius);
void SetRingLineColor(Ring& ring, int color);
void SetRingGrowth(Ring& ring, int growth);
void SetRingFillColor(Ring& ring, int color);

// Disc at opacity 70, then the opaque outline, then growth. Leaves blending off.
void DrawRing(Ring& ring);
