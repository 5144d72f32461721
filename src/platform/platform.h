// The one seam between the game and the machine.
//
// Every window, picture, sound, font, mouse, clock, loop and message-box service the game uses is
// declared here, in the game's own terms. Game code includes no other system header for these
// services. Each target is a set of folders under platform/:
//   - Linux:    sdl + desktop + linux
//   - Windows:  sdl + desktop + windows
//   - browser:  sdl + web
//   - headless: headless alone (tests and replays: records what is drawn and played, takes a
//     scripted mouse and a manual clock)
// sdl/ is the real game on SDL2, SDL2_image, SDL2_mixer and SDL2_ttf; desktop/ is what a window
// of a desktop system does (the blocking loop and pump, the system's message box). Where a call
// means something different on a target, its comment below says so.
//
// Handles are plain ints; -1 is a failed load, and every operation given -1 quietly does nothing,
// so a missing picture is simply not drawn and a missing sound stays silent.
#pragma once

#include <cstdint>

namespace platform {

// The game's picture, the drawing area every call below draws on, in pixels: the one size the
// game, every target's window and the page's canvases are laid out by.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

enum class BlendMode { None = 0, Alpha = 1 };
enum class PlayType { Once, Loop };

// --- Start-up and shut-down -------------------------------------------------------------------

// Opens the 640x480 drawing area in a window with the given caption, or full screen (scaled,
// letterboxed); the system's pointer shows in both. False when no window could be made;
// LastError() says why.
bool StartWindow(bool fullScreen, const char* title);
// The platform's own reason for the latest failure, or "" when it has none.
const char* LastError();
void ShutDown();

// Handles pending window events. False once the window has been closed.
// - Desktop: while the window is minimised, or has lost the focus it once had, it does not return
//   until the window is back (or closed): the game stands still, and sounds pause meanwhile.
// - Web: it never waits (nothing may block a page); the loop stands still instead (RunLoop).
// - Headless: false once a close was asked for.
bool PumpEvents();

// --- The loop ------------------------------------------------------------------------------------

// Runs the game: calls `pass` once a pass until it answers false. Whatever must happen after the
// last pass belongs in that last call of `pass`, because on a page nothing after RunLoop runs.
// - Desktop and headless: a plain while loop; the pacing's sleep and the pump block inside the
//   pass. Returns once `pass` answered false.
// - Web: a page must hand every frame back to the browser, so `pass` runs on the page's frame
//   callback, on the frame nearest the time SleepMilliseconds set. No pass runs while the page is
//   hidden or has lost the focus, or for a frame that comes more than about 250 ms after the one
//   before (the browser stalled): the clock stands still then, and so does the music, so the game
//   goes on exactly where it stood, with no passes to catch up. RunLoop never returns to its
//   caller: main's stack is left and the page keeps the program alive.
void RunLoop(bool (*pass)());
// What the pass under way runs (its scene's name, its place in its span of 30 passes), for a page
// that measures its passes: the browser hands it with the pass's start and cost to
// Module.pulsewakePass when the page sets one, and the name to Module.pulsewakeScene when it
// changes. `scene` lasts as long as the program (a literal). Other targets ignore it.
void NotePass(const char* scene, int place);

// --- Drawing (all on the 640x480 back buffer) --------------------------------------------------

void SetDrawTargetBackBuffer();
void ClearDrawTarget();  // black
// Shows the back buffer scaled into the window (or the page's canvas). Desktop: the window's
// renderer drew it; web: it was drawn in memory, and the page copies it onto its 2D canvas.
void Present();
// Alpha blending at factor/255 (clamped to 0..255) for the drawing that follows, or none.
void SetBlendMode(BlendMode mode, int factor);

int LoadPicture(const char* path);  // PNG with its alpha channel
void DrawPicture(int x, int y, int picture, bool transparent);  // top-left corner at (x, y)

// A one-pixel circle line, or the filled disc of the same radius, centred on (cx, cy).
void DrawCircle(int cx, int cy, int radius, uint32_t color, bool filled);
// Covers x1..x2-1 and y1..y2-1.
void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool filled);
// Text in the platform's own small font, before any game font exists.
void DrawPlainText(int x, int y, const char* text, uint32_t color);

// --- Fonts ---------------------------------------------------------------------------------------

// Makes the font file available to this process. The number of faces it holds; 0 or less when the
// file is missing or unusable.
int RegisterFontFile(const char* path);
// A font of the registered face, `size` pixels high, plain (not anti-aliased); -1 on failure.
int CreateFontFace(int size);
void DrawFontText(int x, int y, const char* text, uint32_t color, int font);  // UTF-8
int FontTextWidth(const char* text, int byteLength, int font);

// --- Sounds (streamed music; one plays at a time) ------------------------------------------------

int LoadSound(const char* path);  // MP3
int StartSound(int sound, PlayType type);  // always from its beginning; -1 on failure
int StopSound(int sound);
int IsSoundPlaying(int sound);  // 1 playing, 0 stopped or ended, -1 not a usable sound
void SetSoundVolume(int sound, int volume);  // 0..255; below 0 is silence

// --- Mouse ---------------------------------------------------------------------------------------

// The buttons held now, read from the system: bit 0 left, bit 1 right, bit 2 middle.
int ReadMouseButtons();
// In drawing-area pixels in both window modes; not clamped, so it may lie outside 0..639/0..479.
void GetCursorPosition(int* x, int* y);

// --- Time ----------------------------------------------------------------------------------------

// 0..2147483647, wrapping. Headless: the manual clock. Web: stands still while the loop does.
int GetMilliseconds();
// Waits until the clock has moved on `ms` milliseconds from the whole millisecond it reads now.
// - Desktop: blocks the process (to an absolute deadline where the system offers one).
// - Web: blocks nothing; it only records when the next pass is due, and returns at once.
// - Headless: moves the manual clock forward by `ms`.
void SleepMilliseconds(int ms);

// --- System --------------------------------------------------------------------------------------

// The command line as the system keeps it, one text with the program name first, in UTF-8; nullptr
// where the system passes the program only its words (Linux, the browser).
const char* RawCommandLine();

// A box with one OK button and no icon; false when no box could be shown.
// - Desktop: the system's modal box; returns once it has been dismissed.
// - Web: the page's own dialog over the canvas; returns at once (waiting would stop the page),
//   and the box stays until the player dismisses it.
// - Headless: recorded (headless::LastMessageBox), returns at once.
bool ShowMessageBox(const char* title, const char* text);
// Ends the program with `status`.
// - Desktop: the process exits.
// - Web: the loop and the sound stop, the last picture stays on the canvas, the page is told.
// - Headless: throws headless::ProcessEnded, so a test can go on.
[[noreturn]] void EndProcess(int status);

}  // namespace platform
