// Controls and records of the headless platform: no window, no sound device, a scripted mouse and
// a manual clock. Tests and the replay program link it in place of platform/sdl, so a whole game
// runs pass by pass in milliseconds and every draw and sound call can be inspected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace headless {

enum class Call {
  StartWindow,
  DrawTarget,
  Clear,
  Present,
  Blend,
  Picture,
  Circle,
  Box,
  PlainText,
  FontText,
  TextWidth,
  StartSound,
  StopSound,
  SoundVolume,
  Sleep,
  MessageBox,
};

// One platform call as the game made it. Fields not used by a call stay 0 / empty.
struct Record {
  Call call;
  int x = 0, y = 0;  // position, circle centre, box's first corner
  int x2 = 0, y2 = 0;  // box's second corner
  int radius = 0;
  int value = 0;  // blend factor, volume, sleep length, text byte length, loop flag
  int handle = -1;  // picture, font or sound
  uint32_t color = 0;
  bool flag = false;  // filled, transparent, alpha blending on
  std::string text;  // drawn or measured text, message-box text
};

struct ProcessEnded {
  int status;
};

// Puts everything back as at process start: no handles, clock at `clockStart`, mouse at (0, 0)
// with no button, every file loadable, window start succeeding.
void Reset(int clockStart = 0);

// --- Recording -------------------------------------------------------------------------------
// Records of the current pass: a pass starts at PumpEvents and runs through the sleep that ends it.
const std::vector<Record>& PassRecords();
// Turns recording of records off (the checksums are kept); for soaks and benchmarks.
void SetRecording(bool on);
// A hash of what the latest presented pass drew and played, and one chained over every pass.
uint64_t PassChecksum();
uint64_t RunChecksum();
int PresentCount();

// --- Input and window ------------------------------------------------------------------------
void SetMouse(int buttons, int x, int y);
void RequestClose();  // PumpEvents answers false from now on
bool WindowOpen();  // StartWindow succeeded and no ShutDown since
void FailWindowStart(const char* reason);
// The raw command line RawCommandLine() answers; nullptr (as at Reset) for none, as on Linux.
void SetRawCommandLine(const char* raw);

// --- Files -----------------------------------------------------------------------------------
// Loads of this path fail from now on (picture and sound loads return -1; a font file is unusable).
void FailLoad(const std::string& path);
// A font file registers fine, but creating a font from it fails.
void FailFontCreation();

// --- Sounds ----------------------------------------------------------------------------------
// A sound played once ends by itself after this many presents (0: never, the default).
void SetSoundLength(const std::string& path, int presents);
void EndSound(int sound);  // it stops as if it had reached its end
int SoundVolume(int sound);
bool SoundLooping(int sound);
int SoundHandle(const std::string& path);  // -1 when that path was never loaded

// --- Clock -----------------------------------------------------------------------------------
void SetClock(int ms);
void AdvanceClock(int ms);
int Clock();
// Milliseconds the clock moves forward by itself at every present (a pass's cost); 0 by default.
void SetPresentCost(int ms);

// --- Sizes the headless platform gives ---------------------------------------------------------
// Width of a text: one code point is size/2 pixels, so widths are known in advance.
int TextWidthFor(const std::string& text, int fontSize);
int FontSize(int font);
std::string LastMessageBox();  // text of the latest box shown, "" if none
std::string NotedScene();  // the scene the latest NotePass named, "" if none

}  // namespace headless
