/*
 * Reads, sets and draws a ring that the caller owns; since drawing is also what advances it, a
 * ring left undrawn for a pass keeps its radius.
 */
#include "scenes/ring.h"

#include "platform/platform.h"

namespace {
constexpr int kDiscOpacity = 70;
}

int GetRingX(const Ring& ring) { return ring.x; }
int GetRingY(const Ring& ring) { return ring.y; }
int GetRingRadius(const Ring& ring) { return ring.radius; }
int GetRingLineColor(const Ring& ring) { return ring.lineColor; }
int GetRingGrowth(const Ring& ring) { return ring.growth; }
int GetRingFillColor(const Ring& ring) { return ring.fillColor; }
void SetRingX(Ring& ring, int x) { ring.x = x; }
void SetRingY(Ring& ring, int y) { ring.y = y; }
void SetRingRadius(Ring& ring, int radius) { ring.radius = radius; }
void SetRingLineColor(Ring& ring, int color) { ring.lineColor = color; }
void SetRingGrowth(Ring& ring, int growth) { ring.growth = growth; }
void SetRingFillColor(Ring& ring, int color) { ring.fillColor = color; }

void DrawRing(Ring& ring) {
  platform::SetBlendMode(platform::BlendMode::Alpha, kDiscOpacity);
  platform::DrawCircle(ring.x, ring.y, ring.radius, static_cast<uint32_t>(ring.fillColor), true);
  // Without this the outline, and whatever is drawn after it, would be blended too.
  platform::SetBlendMode(platform::BlendMode::None, 0);
  platform::DrawCircle(ring.x, ring.y, ring.radius, static_cast<uint32_t>(ring.lineColor), false);
  // Growing last means that a ring reset to radius 0 with growth 5 is drawn at 0, then 5, then 10.
  ring.radius += ring.growth;
}
