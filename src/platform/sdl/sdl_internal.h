// What the SDL2 platform's files share with each other, and the few inner values its own tests
// read back (the renderer, to read pixels; the text cache's size; the pure mappings). Game code
// never includes this: it sees platform/platform.h only.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/picture_fit.h"

namespace platform::sdl {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// --- Window and renderer (window.cpp) ----------------------------------------------------------
SDL_Window* Window();      // nullptr before StartWindow / after ShutDown
SDL_Renderer* Renderer();  // draws the 640x480 picture; nullptr likewise
SDL_Renderer* WindowRenderer();  // puts the picture into the window (the same one unless drawn on the CPU)
bool FullScreen();
// Where the picture goes in the window's drawable area as it is now, and where the last Present()
// put it.
PictureFit CurrentFit();
PictureFit PresentedFit();
// A point of the window (SDL's window coordinates) as a pixel of the 640x480 picture.
void WindowPointToGame(int windowX, int windowY, int* x, int* y);
void SetLastError(const std::string& reason);
// Window events as every target's pump hands them over; closed, and minimised or left (the
// standstill), as they decide.
void HandleEvent(const SDL_Event& e);
bool WindowClosed();
bool WindowStandingStill();
// What each target decides about its window (platform/desktop, platform/web): the flags it is made
// with beyond shown/hidden and full screen, and whether a renderer drawing through OpenGL on the
// CPU is swapped for SDL's software one.
Uint32 TargetWindowFlags();
bool SwapSoftwareOpenGl();
// Whether the picture is drawn on the CPU and uploaded once a frame, rather than drawn by the
// window's renderer itself.
bool DrawPictureOnCpu();
// The CPU picture from the next StartWindow on, whatever the target decides: its tests run on a
// desktop build.
void ForcePictureOnCpu(bool onCpu);
// Whether the target shows the CPU picture itself (the page's 2D canvas) rather than through a
// renderer of the window; asked once by StartWindow, and the window then gets no renderer at all.
// ShowPicture puts the picture (640x480, any 32-bit format SDL has) at `fit`, black around it.
bool ShowsPictureItself();
void ShowPicture(SDL_Surface* picture, const PictureFit& fit);

// --- Drawing state (draw.cpp) ------------------------------------------------------------------
// The mode and opacity SetBlendMode chose: primitives, pictures and texts all follow it.
BlendMode CurrentBlendMode();
uint8_t CurrentAlpha();  // 255 when blending is off
void ReleasePictures();

// --- Text (text.cpp) -----------------------------------------------------------------------------
void ReleaseFonts();
int TextCacheSize();  // rendered texts currently held
TTF_Font* FontOf(int font);  // the SDL_ttf font behind a handle, or nullptr
constexpr int kTextCacheCapacity = 256;

// --- Sound (sound.cpp) -------------------------------------------------------------------------
// Opens the mixer once (falling back to the silent driver); false when no sound can play at all.
bool EnsureAudio();
void PauseMusicForStandstill();
void ResumeMusicAfterStandstill();
// Halts a stopped music once its short fade-out has run (the pump calls it every pass).
void SettleStoppedMusic();
// Silence at once, no fade: nothing plays on under a message box.
void HaltAllSound();
void ReleaseSounds();
// Mix_VolumeMusic's 0..128 for the game's 0..255 volume.
int MixerVolumeFor(int volume);

// --- Data files (data_path.cpp) ------------------------------------------------------------------
// A relative path ("data/...") as the file to open: as it is while the working folder has a
// `data` folder, else under the folder the executable is in.
std::string DataPath(const char* path);

// --- Mouse (mouse.cpp) ------------------------------------------------------------------------
// SDL's button mask (left, middle, right, X1, X2) as the game's (left, right, middle, X1, X2).
int GameButtonsFromSdl(uint32_t sdlMask);

}  // namespace platform::sdl
