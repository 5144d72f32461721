// pulsewake-draw: draws the game's four pictures and writes them as PNG files.
//
//   pulsewake-draw OUTDIR
//
// writes OUTDIR/logo.png, OUTDIR/img/grid.png, OUTDIR/img/character.png and
// OUTDIR/img/crosshair.png. Every shape is a signed-distance function sampled
// 4x4 times per pixel, so edges are smooth and the output depends on nothing
// but this file (and zlib, which compresses the same bytes the same way).
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
  double r, g, b, a;  // straight (not premultiplied) colour, 0..1
};

struct Image {
  int w, h;
  std::vector<Rgba> px;
  Image(int width, int height)
      : w(width), h(height), px(size_t(width) * height, Rgba{0, 0, 0, 0}) {}
  Rgba &at(int x, int y) { return px[size_t(y) * w + x]; }
};

// Porter-Duff "over" of a colour with coverage `cov` onto a pixel.
void blendOver(Rgba &dst, double r, double g, double b, double alpha) {
  if (alpha <= 0) return;
  double outA = alpha + dst.a * (1 - alpha);
  if (outA <= 0) return;
  dst.r = (r * alpha + dst.r * dst.a * (1 - alpha)) / outA;
  dst.g = (g * alpha + dst.g * dst.a * (1 - alpha)) / outA;
  dst.b = (b * alpha + dst.b * dst.a * (1 - alpha)) / outA;
  dst.a = outA;
}

// Paints a shape given by its signed distance (negative inside) in pixel units.
// Coverage is measured on a 4x4 grid of sample points inside each pixel.
void paint(Image &img, const std::function<double(double, double)> &sdf, unsigned rgb,
           double opacity = 1.0) {
  const double r = ((rgb >> 16) & 255) / 255.0, g = ((rgb >> 8) & 255) / 255.0,
               b = (rgb & 255) / 255.0;
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (sdf(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) < 0) ++inside;
      if (inside) blendOver(img.at(x, y), r, g, b, opacity * inside / 16.0);
    }
  }
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

double polylineDistance(double px, double py, const std::vector<std::pair<double, double>> &pts) {
  double best = 1e9;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    best = std::min(best, segmentDistance(px, py, pts[i].first, pts[i].second, pts[i + 1].first,
                                          pts[i + 1].second));
  return best;
}

// ---------------------------------------------------------------- PNG output

void put32(std::vector<uint8_t> &v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

void writeChunk(FILE *f, const char *type, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> buf;
  put32(buf, uint32_t(data.size()));
  buf.insert(buf.end(), type, type + 4);
  buf.insert(buf.end(), data.begin(), data.end());
  uLong crc = crc32(0L, buf.data() + 4, uInt(buf.size() - 4));
  put32(buf, uint32_t(crc));
  fwrite(buf.data(), 1, buf.size(), f);
}

uint8_t to8(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

bool writePng(const Image &img, const std::string &path) {
  const int stride = img.w * 4;
  std::vector<uint8_t> raw(size_t(img.h) * stride);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const Rgba &p = img.px[size_t(y) * img.w + x];
      uint8_t *o = &raw[size_t(y) * stride + x * 4];
      o[3] = to8(p.a);
      // Fully transparent pixels get colour 0 so they compress well and
      // so nothing stray shows if a renderer ignores alpha.
      o[0] = o[3] ? to8(p.r) : 0;
      o[1] = o[3] ? to8(p.g) : 0;
      o[2] = o[3] ? to8(p.b) : 0;
    }
  // Each row takes the PNG filter (none, sub, up) with the smallest sum of
  // absolute residuals: a cheap, deterministic choice that compresses well.
  std::vector<uint8_t> filtered;
  std::vector<uint8_t> cand[3];
  for (int y = 0; y < img.h; ++y) {
    const uint8_t *row = &raw[size_t(y) * stride];
    const uint8_t *prev = y ? row - stride : nullptr;
    long bestCost = -1;
    int best = 0;
    for (int f = 0; f < 3; ++f) {
      cand[f].assign(stride, 0);
      long cost = 0;
      for (int i = 0; i < stride; ++i) {
        int pred = f == 1 ? (i >= 4 ? row[i - 4] : 0) : f == 2 ? (prev ? prev[i] : 0) : 0;
        cand[f][i] = uint8_t(row[i] - pred);
        cost += std::min<int>(cand[f][i], 256 - cand[f][i]);
      }
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        best = f;
      }
    }
    filtered.push_back(uint8_t(best));
    filtered.insert(filtered.end(), cand[best].begin(), cand[best].end());
  }
  uLongf zlen = compressBound(uLong(filtered.size()));
  std::vector<uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, filtered.data(), uLong(filtered.size()), 9) != Z_OK) return false;
  z.resize(zlen);

  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  fwrite(sig, 1, 8, f);
  std::vector<uint8_t> ihdr;
  put32(ihdr, uint32_t(img.w));
  put32(ihdr, uint32_t(img.h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  writeChunk(f, "IHDR", ihdr);
  writeChunk(f, "IDAT", z);
  writeChunk(f, "IEND", {});
  return std::fclose(f) == 0;
}

// ---------------------------------------------------------------- pictures

// The background: 720x480, a dark blue-green floor with a faint 20-px minor
// grid, a brighter 80-px major grid and small plus marks where major lines
// cross. Everything that varies with x repeats every 80 px so the field can
// scroll by (camera mod 80); the only variation with y is a soft vignette.
Image drawGrid() {
  Image img(720, 480);
  for (int y = 0; y < img.h; ++y) {
    // Slightly lighter in the middle band, darker toward top and bottom.
    double v = 1.0 - 0.35 * std::pow(std::fabs(y - 239.5) / 240.0, 2.0);
    for (int x = 0; x < img.w; ++x) {
      Rgba &p = img.at(x, y);
      p = Rgba{0.020 * v, 0.043 * v, 0.055 * v, 1.0};
      const int cx = x % 80, cy = y % 80;
      auto mix = [&](double r, double g, double b, double k) {
        p.r += (r * v - p.r) * k;
        p.g += (g * v - p.g) * k;
        p.b += (b * v - p.b) * k;
      };
      if (cx % 20 == 0 || cy % 20 == 0) mix(0.05, 0.10, 0.12, 0.8);  // minor lines
      if (cx == 0 || cy == 0) mix(0.07, 0.19, 0.21, 1.0);  // major lines
      if ((cx == 79 || cx == 1) && cy != 0) mix(0.04, 0.09, 0.11, 0.5);  // soft shoulder
      if ((cy == 79 || cy == 1) && cx != 0) mix(0.04, 0.09, 0.11, 0.5);
      // Plus marks on the crossings of the major grid.
      int dx = std::min(cx, 80 - cx), dy = std::min(cy, 80 - cy);
      if ((dx == 0 && dy <= 4) || (dy == 0 && dx <= 4)) mix(0.12, 0.32, 0.33, 1.0);
    }
  }
  return img;
}

// The studio mark: a pulse trace crossing a ring, with two ripple arcs on
// each side, on transparency. 100x100.
Image drawLogo() {
  Image img(100, 100);
  const double cx = 50, cy = 50;
  // Soft glow behind the ring.
  paint(
      img, [&](double x, double y) { return std::hypot(x - cx, y - cy) - 33.0; }, 0x003018, 0.85);
  // Outer ripple arcs (left and right thirds of two circles).
  for (double rad : {40.0, 46.5}) {
    double width = rad < 45 ? 1.6 : 1.1;
    unsigned col = rad < 45 ? 0x22CC66 : 0x128844;
    paint(
        img,
        [&, rad, width](double x, double y) {
          double d = std::fabs(std::hypot(x - cx, y - cy) - rad) - width;
          double ang = std::atan2(std::fabs(y - cy), std::fabs(x - cx));  // 0 at the sides
          return ang < 0.62 ? d : 1e9;
        },
        col);
  }
  // Main ring.
  paint(
      img, [&](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - 31.0) - 3.0; },
      0x2EF07A);
  // The pulse trace: flat, a small bump, a tall spike, a dip, flat again.
  const std::vector<std::pair<double, double>> trace = {{14, 54}, {33, 54}, {37, 49}, {40, 54},
                                                        {44, 54}, {49, 22}, {55, 76}, {60, 46},
                                                        {63, 54}, {86, 54}};
  paint(
      img, [&](double x, double y) { return polylineDistance(x, y, trace) - 4.2; }, 0x000000, 0.9);
  paint(
      img, [&](double x, double y) { return polylineDistance(x, y, trace) - 2.3; }, 0xF2FFF6);
  return img;
}

// The player's character: a small white capsule with a dark outline and a
// blue visor, readable on the dark floor, on the green start zone, on the red
// goal zone and inside a green pulse. 22x18, centred on (11, 9).
Image drawCharacter() {
  Image img(22, 18);
  const double cx = 11, cy = 9;
  auto body = [&](double x, double y) {
    double dx = (x - cx) / 9.6, dy = (y - cy) / 7.6;
    return (std::sqrt(dx * dx + dy * dy) - 1.0) * 7.6;
  };
  paint(
      img, [&](double x, double y) { return body(x, y) - 1.3; }, 0x000000);
  paint(img, body, 0xF4F8FF);
  // Visor: a rounded band across the upper half.
  paint(
      img,
      [&](double x, double y) {
        double dx = std::max(std::fabs(x - cx) - 4.0, 0.0), dy = std::fabs(y - (cy - 1.5));
        return std::hypot(dx, dy) - 2.0;
      },
      0x1E5BFF);
  paint(
      img, [&](double x, double y) { return std::hypot(x - (cx + 2.5), y - (cy - 2.2)) - 0.9; },
      0xCFE4FF);
  return img;
}

// The destination marker: a ring with four inward ticks and a centre dot,
// amber with a dark edge, 50x50 and centred on (25, 25).
Image drawCrosshair() {
  Image img(50, 50);
  const double c = 25;
  auto ring = [&](double x, double y) { return std::fabs(std::hypot(x - c, y - c) - 12.0) - 1.2; };
  auto ticks = [&](double x, double y) {
    double d = 1e9;
    d = std::min(d, segmentDistance(x, y, c - 21, c, c - 7, c));
    d = std::min(d, segmentDistance(x, y, c + 7, c, c + 21, c));
    d = std::min(d, segmentDistance(x, y, c, c - 21, c, c - 7));
    d = std::min(d, segmentDistance(x, y, c, c + 7, c, c + 21));
    return d - 1.0;
  };
  auto dot = [&](double x, double y) { return std::hypot(x - c, y - c) - 1.8; };
  auto all = [&](double x, double y) { return std::min({ring(x, y), ticks(x, y), dot(x, y)}); };
  paint(
      img, [&](double x, double y) { return all(x, y) - 1.2; }, 0x000000, 0.75);
  paint(img, all, 0xFFD84A);
  return img;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR   (OUTDIR/img must exist)\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  struct Job {
    const char *name;
    Image (*draw)();
  } jobs[] = {{"/logo.png", drawLogo},
              {"/img/grid.png", drawGrid},
              {"/img/character.png", drawCharacter},
              {"/img/crosshair.png", drawCrosshair}};
  for (const Job &j : jobs) {
    if (!writePng(j.draw(), out + j.name)) {
      std::fprintf(stderr, "pulsewake-draw: cannot write %s%s\n", out.c_str(), j.name);
      return 1;
    }
  }
  return 0;
}
