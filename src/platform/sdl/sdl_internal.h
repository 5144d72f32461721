// What the SDL2 platform's files share with each other, and the few inner values its own tests
// read back (the renderers, to read pixels; the text cache's size; the pure mappings). Game code
// never includes this: it sees platform/platform.h only. What only tests set is in sdl_testing.h.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/picture_fit.h"

namespace platform::sdl {

constexpr int kScreenWidth = kPictureWidth;
constexpr int kScreenHeight = kPictureHeight;

// --- Window (window.cpp) -------------------------------------------------------------------------
SDL_Window* Window();  // nullptr before StartWindow / after ShutDown
bool FullScreen();
// Where the picture goes in the window's drawable area as it is now.
PictureFit CurrentFit();
// A point of the window (SDL's window coordinates) as a pixel of the 640x480 picture.
void WindowPointToGame(int windowX, int windowY, int* x, int* y);
void SetLastError(const std::string& reason);
// What each target decides about its window (platform/desktop, platform/web): the flags it is made
// with beyond shown/hidden and full screen, and whether a renderer drawing through OpenGL on the
// CPU is swapped for SDL's software one.
Uint32 TargetWindowFlags();
bool SwapSoftwareOpenGl();
// Whether the picture is drawn on the CPU and uploaded once a frame, rather than drawn by the
// window's renderer itself.
bool DrawPictureOnCpu();
// Whether the target shows the CPU picture itself (the page's 2D canvas) rather than through a
// renderer of the window; asked once when the window starts, and the window then gets no renderer.
// ShowPicture hands it the picture (640x480, any 32-bit format SDL has), to be shown at the
// window's fit, black around it (the page shows it at its next frame: platform/web/present.cpp).
bool ShowsPictureItself();
void ShowPicture(SDL_Surface* picture);

// --- Renderers (renderer.cpp) --------------------------------------------------------------------
// Every drawing call goes to PictureRenderer(); WindowRenderer() puts the picture into the window.
// They are one and the same unless the picture is drawn on the CPU. nullptr without a window.
SDL_Renderer* PictureRenderer();
SDL_Renderer* WindowRenderer();
SDL_Texture* PictureTexture();  // the picture as the window's renderer copies it
SDL_Surface* CpuPicture();  // the picture's pixels when drawn on the CPU, else nullptr
// A target texture of the window's renderer in the picture's pixel format.
SDL_Texture* CreateTarget(int width, int height, SDL_ScaleMode scaleMode);
// The window's renderer and the picture; false with the reason in `error`.
bool CreateRenderers(SDL_Window* window, std::string* error);
void DestroyRenderers();

// --- Drawing straight into the CPU picture (cpu_draw.cpp) ----------------------------------------
// The same pixels as SDL's software renderer, made cheap enough for the page's wasm.
// SDL's blend of a colour over 32-bit XRGB/ARGB pixels, clipped to the surface's clip rectangle;
// the surface must be one CanBlendOnCpu accepts.
bool CanBlendOnCpu(const SDL_Surface* surface);
void BlendFillRect(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color color);
// An opaque ARGB8888 picture (every alpha 255) copied onto an ARGB8888 target with its top-left
// corner at (x, y), clipped to the target's clip rectangle.
void CopyOpaque(SDL_Surface* target, const SDL_Surface* picture, int x, int y);
// The same into CpuPicture(), after what the renderer has queued; false (nothing drawn) where there
// is no CPU picture of a layout they take, for the renderer to draw them.
bool BlendRectsOnCpu(const SDL_Rect* rects, size_t count, SDL_Color color);
bool CopyOpaqueOnCpu(const SDL_Surface* picture, int x, int y);

// --- Window size (window_size.cpp) ---------------------------------------------------------------
void ResetWindowSize();  // forgets a size the player chose
int DisplayUnderPointer();
// Sizes the hidden window for the display, frame included, and shows it.
void FitWindowToDisplay(int display);
void RefitToNewDisplay();
void NoteWindowResized(int width, int height);  // the window's size as its resize event gives it

// --- Window events (window_events.cpp) -----------------------------------------------------------
// Window events as every target's pump hands them over; closed, and minimised or left (the
// standstill), as they decide.
void ResetWindowEvents();
void HandleEvent(const SDL_Event& e);
bool WindowClosed();
bool WindowStandingStill();

// --- Presenting (present.cpp) --------------------------------------------------------------------
PictureFit PresentedFit();  // where the last Present() put the picture
void ResetPresenting();
void ReleasePresenting();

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
