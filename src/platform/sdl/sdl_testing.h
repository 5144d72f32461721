// What only the SDL layer's tests and benchmarks set: the game's code never includes this.
#pragma once

namespace platform::sdl {

// The CPU picture from the next StartWindow on, whatever the target decides: its tests run on a
// desktop build.
void ForcePictureOnCpu(bool onCpu);

// A display's usable area and the window manager's frame, in place of what the machine reports,
// for the window's sizing; nullptr goes back to the machine's.
struct DisplayForTest {
  int usableWidth;
  int usableHeight;
  int frameTop;
  int frameLeft;
  int frameBottom;
  int frameRight;
};
void UseDisplayForTest(const DisplayForTest* display);

}  // namespace platform::sdl
