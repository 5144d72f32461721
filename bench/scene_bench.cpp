// What one pass of each scene costs on the SDL2 platform, against the floor of the same renderer
// doing only what every pass must: pump, clear, the grid picture, present.
//
// Each scene is brought into the state to measure by the game's own code (its resets and setters,
// and passes), then measured in blocks that alternate with blocks of the floor, so a change of load
// on a shared machine moves both sides of each ratio together. The pacing sleep is left out: this is
// the work of a pass. Music is paused while measuring (the game still sees it playing): its decoding
// runs on the audio thread at the clock's rate, not per pass, and is counted in the pacing figures.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/pacing.h"
#include "app/shell.h"
#include "assets/assets.h"
#include "input/mouse.h"
#include "mission/flow.h"
#include "mission/pulses.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_testing.h"
#include "results/score.h"
#include "results/screen.h"
#include "scenes/scene_controller.h"
#include "scenes/select.h"
#include "scenes/title.h"

namespace {

int64_t CpuNs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

int64_t WallNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// CPU ticks (1/100 s) the X server has used, when run.sh told us its pid.
long XServerTicks() {
  const char* pid = std::getenv("PWB_XSERVER_PID");
  if (pid == nullptr) return -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return -1;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  const char* p = std::strrchr(buf, ')');
  if (p == nullptr) return -1;
  long utime = 0, stime = 0;
  // Fields after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
  // utime stime.
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) !=
      2) {
    return -1;
  }
  return utime + stime;
}

// The main loop's pass without its last step, the pacing sleep.
void ScenePass() {
  platform::PumpEvents();
  UpdateAndPresentFrame();
}

void FloorPass() {
  platform::PumpEvents();
  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  platform::DrawPicture(0, 0, GetImageGrid(), true);
  platform::Present();
}

void PauseMusic() { Mix_PauseMusic(); }

void PointAt(int x, int y) {
  SDL_WarpMouseInWindow(platform::sdl::Window(), x, y);
  SDL_PumpEvents();
}

struct Scene {
  const char* name;
  std::function<void()> prepare;  // puts the scene into the state measured
  std::function<bool()> inState;  // after a pass: was that pass in the state?
};

int ActivePulses() {
  int n = 0;
  for (int i = 0; i < kPulseSlots; ++i) {
    PulseRecord p;
    if (GetPulses(p, i).active) ++n;
  }
  return n;
}

std::vector<Scene> Scenes() {
  std::vector<Scene> s;
  s.push_back({"logo at its peak (passes 45-75)",
               [] {
                 PointAt(600, 470);
                 ResetSceneController();
                 while (GetFrameCount() < 45) ScenePass();
               },
               [] { return GetScene() == SceneId::Logo && GetFrameCount() <= 76; }});
  s.push_back({"title, first ring r 250-500 and credit",
               [] {
                 PointAt(600, 300);
                 ResetTitle();
                 SetScene(SceneId::Title);
                 ScenePass();  // starts the music
                 PauseMusic();
                 while (GetTitleRingRadius() < 250) ScenePass();
               },
               [] {
                 return GetScene() == SceneId::Title && GetCreditIndex() == 0 &&
                        GetRingDelay() == 0 && GetTitleRingRadius() <= 501;
               }});
  s.push_back({"selection, five rings running",
               [] {
                 ResetSelection();
                 SetScene(SceneId::Select);
                 for (int i = 0; i < 5; ++i) {
                   PointAt(320, 96 * i + 15 + 7);
                   ScenePass();
                   ScenePass();
                 }
                 PointAt(600, 470);
                 ScenePass();
               },
               [] {
                 if (GetScene() != SceneId::Select) return false;
                 for (int i = 0; i < 5; ++i) {
                   if (GetSelectionRingRadius(i) <= 0) return false;
                 }
                 return true;
               }});
  s.push_back({"mission CantClear, 3 pulses (the most) + HUD",
               [] {
                 if (GetScene() != SceneId::Mission) {
                   PointAt(600, 470);
                   ResetMission();
                   SetDifficulty(4);
                   SetScene(SceneId::Mission);
                   ScenePass();  // starts the music
                   PauseMusic();
                   while (GetCountdown() > 0) ScenePass();
                 }
                 while (ActivePulses() < 3) ScenePass();
               },
               [] { return GetScene() == SceneId::Mission && ActivePulses() >= 3; }});
  s.push_back({"result, every line shown",
               [] {
                 ResetResults();
                 SetCleared(1);
                 SetClearTime(30 * 95);
                 SetMoveCount(27);
                 ComputeScore();
                 SetScene(SceneId::Result);
                 while (GetRevealStep() < 4) ScenePass();
               },
               [] { return GetScene() == SceneId::Result && GetRevealStep() == 4; }});
  return s;
}

struct Sample {
  std::vector<double> sceneUs;  // per pass
  std::vector<double> ratios;  // per round: scene mean / floor mean
  double floorUsSum = 0;
  long floorPasses = 0;
  double wallUsSum = 0;
  long xTicks = 0;
  long xPassesCounted = 0;
  uint64_t allocations = 0;
  long allocPasses = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// --- The scaled presentation --------------------------------------------------------------------
// The mission's pass with its picture put into a big window (the full screen's work: on Xvfb with no
// window manager a full-screen window is a window of the screen's size), against the floor pass in
// the 640x480 window, in alternating blocks of the same process.

void SizeWindow(int w, int h) {
  SDL_SetWindowSize(platform::sdl::Window(), w, h);
  SDL_PumpEvents();
  for (int i = 0; i < 5; ++i) ScenePass();  // the renderer takes the new size on its next passes
}

const char* ScalingName(platform::sdl::Scaling s) {
  switch (s) {
    case platform::sdl::Scaling::Whole: return "whole";
    case platform::sdl::Scaling::Sharp: return "sharp";
    case platform::sdl::Scaling::Smooth: return "smooth";
  }
  return "?";
}

int RunPresentation(int width, int height, int rounds, int block, const std::string& renderer) {
  Scene mission = Scenes()[3];
  std::vector<double> vsFloor, vsOneToOne, atSizeUs, atSizeWallUs, xUs;
  double floorUsSum = 0;
  long floorN = 0;
  platform::sdl::PictureFit fit;
  for (int r = 0; r < rounds; ++r) {
    SizeWindow(640, 480);
    double floorSum = 0;
    for (int i = 0; i < block; ++i) {
      const int64_t c0 = CpuNs();
      FloorPass();
      floorSum += (CpuNs() - c0) / 1e3;
    }
    floorUsSum += floorSum;
    floorN += block;

    // The mission at 1x and at the size, block for block.
    double sums[2] = {0, 0};
    double wall = 0;
    long xTicks = 0;
    for (int at = 0; at < 2; ++at) {
      if (at == 1) SizeWindow(width, height);
      mission.prepare();
      PauseMusic();
      int counted = 0;
      int misses = 0;
      const long x0 = XServerTicks();
      while (counted < block && misses < 2000) {
        if (!mission.inState()) {
          mission.prepare();
          PauseMusic();
        }
        const int64_t w0 = WallNs();
        const int64_t c0 = CpuNs();
        ScenePass();
        const double us = (CpuNs() - c0) / 1e3;
        const double wallUs = (WallNs() - w0) / 1e3;
        if (!mission.inState()) {
          ++misses;
          continue;
        }
        sums[at] += us;
        if (at == 1) {
          atSizeUs.push_back(us);
          wall += wallUs;
        }
        ++counted;
      }
      const long x1 = XServerTicks();
      if (at == 1 && x0 >= 0 && x1 >= 0) xTicks = x1 - x0;
      if (counted == 0) {
        std::fprintf(stderr, "mission: the state was never reached\n");
        return 1;
      }
      sums[at] /= counted;
      if (at == 1) {
        atSizeWallUs.push_back(wall / counted);
        xUs.push_back(xTicks * 10000.0 / counted);
      }
    }
    fit = platform::sdl::PresentedFit();
    vsFloor.push_back(sums[1] / (floorSum / block));
    vsOneToOne.push_back(sums[1] / sums[0]);
  }
  double mean = 0;
  for (double v : atSizeUs) mean += v;
  mean /= std::max<size_t>(1, atSizeUs.size());
  const double floorMean = floorUsSum / std::max(1L, floorN);
  std::printf(
      "| %s | %dx%d, %s %dx (%dx%d) | %.0f µs | %.0f µs | **%.2f** | %.2f | %.0f µs | %.0f µs | "
      "%.0f %% |\n",
      renderer.c_str(), width, height, ScalingName(fit.scaling), fit.factor, fit.width, fit.height,
      floorMean, mean, Median(vsFloor), Median(vsOneToOne), Median(xUs), Median(atSizeWallUs),
      100.0 * Median(atSizeWallUs) / 33333.0);
  ShutDownGame();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 12;
  int block = 60;
  const char* only = nullptr;
  int presentW = 0;
  int presentH = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--present") == 0 &&
        std::sscanf(argv[i + 1], "%dx%d", &presentW, &presentH) != 2) {
      std::fprintf(stderr, "--present wants WIDTHxHEIGHT, not %s\n", argv[i + 1]);
      return 2;
    }
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--block") == 0) block = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    // The page's way of drawing: the picture on the CPU, copied to the window once a pass.
    if (std::strcmp(argv[i], "--cpu-picture") == 0) {
      platform::sdl::ForcePictureOnCpu(std::strcmp(argv[i + 1], "1") == 0);
    }
  }

  StartGame(false);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(platform::sdl::PictureRenderer(), &info);
  const std::string renderer = info.name ? info.name : "?";
  if (presentW > 0 && presentH > 0)
    return RunPresentation(presentW, presentH, rounds, block, renderer);
  alloc_count::StartAllocCounting();

  std::vector<Scene> scenes = Scenes();
  std::vector<Sample> samples(scenes.size());
  long floorXTicks = 0, floorXPasses = 0;
  // Warm every scene once: first passes fill the text cache and the driver's own caches.
  for (Scene& s : scenes) {
    if (only && std::strstr(s.name, only) == nullptr) continue;
    s.prepare();
    for (int i = 0; i < 10; ++i) ScenePass();
  }

  for (int r = 0; r < rounds; ++r) {
    for (size_t k = 0; k < scenes.size(); ++k) {
      Scene& scene = scenes[k];
      if (only && std::strstr(scene.name, only) == nullptr) continue;
      Sample& out = samples[k];
      PauseMusic();
      double floorSum = 0;
      const long fx0 = XServerTicks();
      for (int i = 0; i < block; ++i) {
        const int64_t c0 = CpuNs();
        FloorPass();
        floorSum += (CpuNs() - c0) / 1e3;
      }
      const long fx1 = XServerTicks();
      if (fx0 >= 0 && fx1 >= 0) {
        floorXTicks += fx1 - fx0;
        floorXPasses += block;
      }
      out.floorUsSum += floorSum;
      out.floorPasses += block;

      scene.prepare();
      PauseMusic();
      double sceneSum = 0;
      int counted = 0;
      const long x0 = XServerTicks();
      int64_t wallInState = 0;
      int misses = 0;
      while (counted < block && misses < 2000) {
        if (!scene.inState()) {
          scene.prepare();
          PauseMusic();
        }
        const uint64_t a0 = alloc_count::Allocations();
        const int64_t w0 = WallNs();
        const int64_t c0 = CpuNs();
        ScenePass();
        const double us = (CpuNs() - c0) / 1e3;
        const int64_t w = WallNs() - w0;
        const uint64_t a = alloc_count::Allocations() - a0;
        if (!scene.inState()) {
          ++misses;
          continue;
        }
        out.sceneUs.push_back(us);
        sceneSum += us;
        wallInState += w;
        out.allocations += a;
        ++out.allocPasses;
        ++counted;
      }
      const long x1 = XServerTicks();
      if (x0 >= 0 && x1 >= 0) {
        out.xTicks += x1 - x0;
        out.xPassesCounted += counted;
      }
      out.wallUsSum += wallInState / 1e3;
      if (counted == 0) {
        std::fprintf(stderr, "%s: the state was never reached\n", scene.name);
        continue;
      }
      out.ratios.push_back((sceneSum / counted) / (floorSum / block));
    }
  }

  // Where the per-pass allocations come from, in the heaviest scene.
  std::string sites;
  if (!only || std::strstr("mission", only)) {
    Scene& mission = scenes[3];
    mission.prepare();
    PauseMusic();
    alloc_count::SetTracing(true);
    int n = 0;
    for (int i = 0; n < 60 && i < 1000; ++i) {
      ScenePass();
      if (mission.inState()) ++n;
    }
    alloc_count::SetTracing(false);
    for (const auto& site : alloc_count::TracedSites()) {
      sites += "  " + std::to_string(site.count) + " from " + site.name + "\n";
    }
  }

  double floorMean = 0;
  long floorN = 0;
  for (const Sample& s : samples) {
    floorMean += s.floorUsSum;
    floorN += s.floorPasses;
  }
  floorMean /= std::max(1L, floorN);

  char floorX[32] = "";
  if (floorXPasses > 0)
    std::snprintf(floorX, sizeof floorX, "%.0f µs", floorXTicks * 10000.0 / floorXPasses);
  std::printf("| %s | floor: pump, clear, grid, present | %.0f µs | 1.00 | | %s | |\n",
              renderer.c_str(), floorMean, floorX);
  double heaviest = 0;
  for (size_t k = 0; k < scenes.size(); ++k) {
    const Sample& s = samples[k];
    if (s.sceneUs.empty()) continue;
    double mean = 0;
    for (double v : s.sceneUs) mean += v;
    mean /= s.sceneUs.size();
    const double ratio = Median(s.ratios);
    heaviest = std::max(heaviest, ratio);
    char xs[32] = "";
    if (s.xPassesCounted > 0) {
      std::snprintf(xs, sizeof xs, "%.0f µs", s.xTicks * 10000.0 / s.xPassesCounted);
    }
    std::printf("| %s | %s | %.0f µs | **%.2f** | p95 %.2f | %s | %.1f |\n", renderer.c_str(),
                scenes[k].name, mean, ratio, Percentile(s.sceneUs, 0.95) / floorMean, xs,
                s.allocPasses ? static_cast<double>(s.allocations) / s.allocPasses : 0.0);
  }
  std::printf("RESULT %s heaviest %.2f\n", renderer.c_str(), heaviest);
  if (!sites.empty())
    std::printf("ALLOCATION SITES (%s, 60 mission passes):\n%s", renderer.c_str(), sites.c_str());
  ShutDownGame();
  return 0;
}
