// Fonts: the registered font file, faces at pixel heights, and texts drawn from a bounded cache.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// Font files stay in memory for the whole run: SDL_ttf reads glyphs from these bytes lazily.
std::vector<std::unique_ptr<std::vector<uint8_t>>> fontFiles;
std::vector<TTF_Font*> fonts;

// A text is rasterised once, in white, and tinted with the colour at draw time, so the same text in
// two colours shares one texture. Texts that change every pass (a running timer) push the oldest
// out: the cache never holds more than its capacity.
struct CachedText {
  std::string key;
  SDL_Texture* texture;
  int width;
  int height;
  int advance;  // how far the pen moves past the text
};
std::list<CachedText> cacheOrder;  // most recently drawn first
std::unordered_map<std::string, std::list<CachedText>::iterator> cacheIndex;

// Numbers change every pass (the HUD's timer, the distance still to go): they are drawn glyph by
// glyph from textures made once per font, so a new number makes no texture. Only digits and the
// decimal point go this way; the font puts no kerning between them, so a number drawn from its
// glyphs has the very pixels of the whole text rendered at once.
constexpr char kGlyphChars[] = "0123456789.";
constexpr int kGlyphCount = sizeof kGlyphChars - 1;
struct Glyph {
  SDL_Texture* texture = nullptr;  // nullptr for a glyph with no ink
  int left = 0;  // where the texture starts, from the pen position
  int width = 0;
  int height = 0;
  int advance = 0;
};
struct GlyphSet {
  bool made = false;
  Glyph glyphs[kGlyphCount];
};
std::vector<GlyphSet> glyphSets;  // one per font, made at the font's first number

bool EnsureTtf() { return TTF_WasInit() > 0 || TTF_Init() == 0; }

TTF_Font* FindFont(int font) {
  if (font < 0 || font >= static_cast<int>(fonts.size())) return nullptr;
  return fonts[font];
}

// The key of the latest lookup, reused so that a hit allocates nothing once it has grown.
const std::string& CacheKey(int font, const char* text) {
  static std::string key;
  char prefix[16];
  const int n = SDL_snprintf(prefix, sizeof prefix, "%d\n", font);
  key.assign(prefix, static_cast<size_t>(n));
  key += text;
  return key;
}

void DropOldest() {
  CachedText& oldest = cacheOrder.back();
  SDL_DestroyTexture(oldest.texture);
  cacheIndex.erase(oldest.key);
  cacheOrder.pop_back();
}

const CachedText* Rendered(int font, const char* text) {
  const std::string& key = CacheKey(font, text);
  auto found = cacheIndex.find(key);
  if (found != cacheIndex.end()) {
    cacheOrder.splice(cacheOrder.begin(), cacheOrder, found->second);
    return &*found->second;
  }
  TTF_Font* f = FindFont(font);
  SDL_Renderer* r = platform::sdl::PictureRenderer();
  if (f == nullptr || r == nullptr) return nullptr;
  // Solid: one colour, no anti-aliasing, as the game's plain fonts look.
  SDL_Surface* surface = TTF_RenderUTF8_Solid(f, text, SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) return nullptr;  // also an empty text
  SDL_Texture* texture = SDL_CreateTextureFromSurface(r, surface);
  const int w = surface->w;
  const int h = surface->h;
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;
  int advance = w;
  int ignored = 0;
  if (TTF_SizeUTF8(f, text, &advance, &ignored) != 0) advance = w;
  if (static_cast<int>(cacheOrder.size()) >= platform::sdl::kTextCacheCapacity) DropOldest();
  cacheOrder.push_front({key, texture, w, h, advance});
  cacheIndex[cacheOrder.front().key] = cacheOrder.begin();
  return &cacheOrder.front();
}

int GlyphIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return c == '.' ? kGlyphCount - 1 : -1;
}

void DestroyGlyphs(GlyphSet& set) {
  for (Glyph& g : set.glyphs) {
    if (g.texture) SDL_DestroyTexture(g.texture);
    g = Glyph{};
  }
  set.made = false;
}

// Renders the font's digits and point once; false (and nothing kept) if any of them fails.
bool MakeGlyphs(int font) {
  GlyphSet& set = glyphSets[font];
  if (set.made) return true;
  TTF_Font* f = fonts[font];
  SDL_Renderer* r = platform::sdl::PictureRenderer();
  if (r == nullptr) return false;
  for (int i = 0; i < kGlyphCount; ++i) {
    Glyph& g = set.glyphs[i];
    const Uint32 ch = static_cast<unsigned char>(kGlyphChars[i]);
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool ok = TTF_GlyphMetrics32(f, ch, &minX, &maxX, &minY, &maxY, &g.advance) == 0;
    SDL_Surface* surface =
        ok ? TTF_RenderGlyph32_Solid(f, ch, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (surface) {
      // A glyph reaching left of its pen position is rendered from its leftmost pixel.
      g.left = std::min(0, minX);
      g.width = surface->w;
      g.height = surface->h;
      g.texture = SDL_CreateTextureFromSurface(r, surface);
      SDL_FreeSurface(surface);
    }
    if (g.texture == nullptr) {
      DestroyGlyphs(set);
      return false;
    }
    SDL_SetTextureBlendMode(g.texture, SDL_BLENDMODE_BLEND);
  }
  set.made = true;
  return true;
}

void Tint(SDL_Texture* texture, uint32_t color) {
  // The glyphs' background is transparent in the texture, so the texture always blends; the blend
  // factor only adds translucency.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture, platform::sdl::CurrentAlpha());
  SDL_SetTextureColorMod(texture, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Draws a text that holds a number: the digits from the glyphs, the words between them from the
// text cache, one after the other at the pen position. False when it cannot (the caller then
// draws the text whole).
bool DrawWithGlyphs(int x, int y, const char* text, uint32_t color, int font) {
  static char run[256];
  if (std::strlen(text) >= sizeof run || !MakeGlyphs(font)) return false;
  SDL_Renderer* r = platform::sdl::PictureRenderer();
  const GlyphSet& set = glyphSets[font];
  int pen = x;
  const char* c = text;
  while (*c != '\0') {
    if (GlyphIndex(*c) >= 0) {
      const Glyph& g = set.glyphs[GlyphIndex(*c)];
      Tint(g.texture, color);
      const SDL_Rect dst{pen + g.left, y, g.width, g.height};
      SDL_RenderCopy(r, g.texture, nullptr, &dst);
      pen += g.advance;
      ++c;
      continue;
    }
    size_t n = 0;
    while (c[n] != '\0' && GlyphIndex(c[n]) < 0) ++n;
    std::memcpy(run, c, n);
    run[n] = '\0';
    c += n;
    const CachedText* t = Rendered(font, run);
    if (t == nullptr) return false;
    Tint(t->texture, color);
    const SDL_Rect dst{pen, y, t->width, t->height};
    SDL_RenderCopy(r, t->texture, nullptr, &dst);
    pen += t->advance;
  }
  return true;
}

// The game asks for fonts "n pixels high"; SDL_ttf takes a point size, which at its 72 dpi is the
// em square, while a line (ascent + descent) is usually 10-30% taller. Pick the largest point size
// whose line height is at most n, so text fits the rows the game lays it out in.
int HeightAt(TTF_Font* font, int pt) {
  return TTF_SetFontSize(font, pt) == 0 ? TTF_FontHeight(font) : -1;
}

int PointSizeForHeight(TTF_Font* font, int pixels) {
  const int atPixels = HeightAt(font, pixels);
  if (atPixels <= 0) return pixels;
  int pt = std::max(1, pixels * pixels / atPixels);  // heights grow in proportion, near enough
  while (pt > 1 && HeightAt(font, pt) > pixels) --pt;
  while (HeightAt(font, pt + 1) > 0 && HeightAt(font, pt + 1) <= pixels) ++pt;
  return pt;
}

}  // namespace

namespace platform::sdl {

int TextCacheSize() { return static_cast<int>(cacheOrder.size()); }
TTF_Font* FontOf(int font) { return FindFont(font); }

void ReleaseFonts() {
  while (!cacheOrder.empty()) DropOldest();
  for (GlyphSet& set : glyphSets) DestroyGlyphs(set);
  glyphSets.clear();
  for (TTF_Font* f : fonts) {
    if (f) TTF_CloseFont(f);
  }
  fonts.clear();
  fontFiles.clear();
  if (TTF_WasInit() > 0) TTF_Quit();
}

}  // namespace platform::sdl

namespace platform {

int RegisterFontFile(const char* path) {
  if (path == nullptr || !EnsureTtf()) return 0;
  SDL_RWops* file = SDL_RWFromFile(sdl::DataPath(path).c_str(), "rb");
  if (file == nullptr) return 0;
  const Sint64 size = SDL_RWsize(file);
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  if (size > 0 && size < (Sint64{1} << 30)) {
    bytes->resize(static_cast<size_t>(size));
    if (SDL_RWread(file, bytes->data(), 1, bytes->size()) != bytes->size()) bytes->clear();
  }
  SDL_RWclose(file);
  if (bytes->empty()) return 0;

  TTF_Font* probe =
      TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, 12);
  if (probe == nullptr) return 0;
  const long faces = TTF_FontFaces(probe);
  TTF_CloseFont(probe);
  if (faces <= 0) return 0;
  fontFiles.push_back(std::move(bytes));
  return static_cast<int>(faces);
}

int CreateFontFace(int size) {
  if (fontFiles.empty() || size <= 0 || !EnsureTtf()) return -1;
  const std::vector<uint8_t>& bytes = *fontFiles.back();
  TTF_Font* font =
      TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, size);
  if (font == nullptr) return -1;
  TTF_SetFontSize(font, PointSizeForHeight(font, size));
  TTF_SetFontHinting(font, TTF_HINTING_MONO);
  fonts.push_back(font);
  glyphSets.emplace_back();
  return static_cast<int>(fonts.size()) - 1;
}

void DrawFontText(int x, int y, const char* text, uint32_t color, int font) {
  if (text == nullptr || text[0] == '\0' || FindFont(font) == nullptr) return;
  if (std::strpbrk(text, "0123456789") != nullptr && DrawWithGlyphs(x, y, text, color, font))
    return;
  const CachedText* t = Rendered(font, text);
  if (t == nullptr) return;
  Tint(t->texture, color);
  const SDL_Rect dst{x, y, t->width, t->height};
  SDL_RenderCopy(sdl::PictureRenderer(), t->texture, nullptr, &dst);
}

int FontTextWidth(const char* text, int byteLength, int font) {
  TTF_Font* f = FindFont(font);
  if (f == nullptr || text == nullptr) return -1;
  if (byteLength <= 0) return 0;
  // The game measures a prefix of a longer text: copy it so it ends where asked.
  char local[512];
  std::string longText;
  const char* measured = local;
  const size_t length = strnlen(text, static_cast<size_t>(byteLength));
  if (length < sizeof local) {
    std::memcpy(local, text, length);
    local[length] = '\0';
  } else {
    longText.assign(text, length);
    measured = longText.c_str();
  }
  int w = 0;
  int h = 0;
  if (TTF_SizeUTF8(f, measured, &w, &h) != 0) return -1;
  return w;
}

}  // namespace platform
