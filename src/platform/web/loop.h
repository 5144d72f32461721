// What the page's frame callback asks the browser platform, beyond platform.h.
#pragma once

namespace platform::web {

// Asked at every frame callback of the page: true when the next pass of the game is due. The
// pacing sleep does not block on the page, it only sets the time the next pass is due; a callback
// within half a frame of that time takes the pass, so the passes fall on the nearest frames
// instead of always the next one (which would add half a frame to every 30-pass window on
// average). Never due while the page is hidden.
bool PassDue();

}  // namespace platform::web
