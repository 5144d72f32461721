// The shipped font holds only the glyphs the game draws, cut from Debian's full face: every text of
// the game (tools/game_texts.py) must come out of it with the very pixels and widths of the full
// face, at each of the game's three sizes, and a character it lacks must be caught by name.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "sdl_fixture.h"

namespace {

using sdltest::Frame;
using sdltest::kW;
using sdltest::ReadFrame;
using sdltest::SdlPlatform;

constexpr const char* kFullFont = "/usr/share/fonts/opentype/mplus/Mplus1-SemiBold.otf";
const std::string kShippedFont = std::string(PULSEWAKE_SOURCE_DIR) + "/data/smart_font.otf";
constexpr int kSizes[] = {50, 25, 15};  // the game's large, medium and small fonts
constexpr uint32_t kInk = 0xFFFFFF;

// The tool's output, one text a line; empty (and `error` set) when it did not run.
std::vector<std::string> RunTool(const std::string& arguments, std::string* error) {
  const std::string command = "/usr/bin/python3 '" + std::string(PULSEWAKE_SOURCE_DIR) +
                              "/tools/game_texts.py' " + arguments + " 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *error = "cannot run " + command;
    return lines;
  }
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  if (status != 0) {
    *error = command + " failed: " + out;
    return {};
  }
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    if (end > start) lines.push_back(out.substr(start, end - start));
  }
  return lines;
}

// The code points of a UTF-8 text (the game's texts are valid UTF-8; a bad byte counts as itself).
std::vector<Uint32> CodePoints(const std::string& text) {
  std::vector<Uint32> out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    Uint32 cp = extra ? (c & (0x3F >> extra)) : c;
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

std::string Name(Uint32 cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", cp);
  return buf;
}

// Pieces of the text narrow enough to draw whole on the 640-px back buffer at this font.
std::vector<std::string> Pieces(const std::string& text, int font) {
  std::vector<std::string> pieces;
  std::string piece;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    std::string next = piece + text.substr(i, len);
    if (!piece.empty() &&
        platform::FontTextWidth(next.c_str(), static_cast<int>(next.size()), font) > kW - 40) {
      pieces.push_back(piece);
      piece = text.substr(i, len);
    } else {
      piece = next;
    }
    i += len;
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

Frame Drawn(const std::string& text, int font) {
  platform::SetBlendMode(platform::BlendMode::None, 0);
  platform::DrawBox(0, 0, sdltest::kW, sdltest::kH, 0x000000, true);
  platform::DrawFontText(10, 10, text.c_str(), kInk, font);
  return ReadFrame();
}

// "" when `text` comes out of the shipped font exactly as out of the full one: every character has
// its glyph, the rendered text has the same size and pixels, the measured width is the same, and
// the game's way of drawing it (digits glyph by glyph) leaves the same picture. Otherwise what
// differs first.
std::string SubsetDifference(int shipped, int full, const std::string& text) {
  TTF_Font* s = platform::sdl::FontOf(shipped);
  TTF_Font* f = platform::sdl::FontOf(full);
  if (s == nullptr || f == nullptr) return "no font";
  for (Uint32 cp : CodePoints(text)) {
    if (!TTF_GlyphIsProvided32(s, cp)) return "the shipped font has no glyph for " + Name(cp);
  }
  SDL_Surface* a = TTF_RenderUTF8_Solid(s, text.c_str(), SDL_Color{255, 255, 255, 255});
  SDL_Surface* b = TTF_RenderUTF8_Solid(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  std::string why;
  if (a == nullptr || b == nullptr) {
    why = "not rendered: " + std::string(TTF_GetError());
  } else if (a->w != b->w || a->h != b->h) {
    why = "rendered " + std::to_string(a->w) + "x" + std::to_string(a->h) + ", full face " +
          std::to_string(b->w) + "x" + std::to_string(b->h);
  } else {
    int inked = 0;
    for (int y = 0; y < a->h && why.empty(); ++y) {
      const auto* ra = static_cast<const Uint8*>(a->pixels) + static_cast<ptrdiff_t>(y) * a->pitch;
      const auto* rb = static_cast<const Uint8*>(b->pixels) + static_cast<ptrdiff_t>(y) * b->pitch;
      for (int x = 0; x < a->w; ++x) {
        inked += ra[x] != 0;
        if (ra[x] != rb[x]) {
          why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
          break;
        }
      }
    }
    if (why.empty() && inked == 0 && text.find_first_not_of(' ') != std::string::npos)
      why = "no ink at all";
  }
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  if (!why.empty()) return why;

  const int n = static_cast<int>(text.size());
  const int ws = platform::FontTextWidth(text.c_str(), n, shipped);
  const int wf = platform::FontTextWidth(text.c_str(), n, full);
  if (ws != wf) return "width " + std::to_string(ws) + ", full face " + std::to_string(wf);

  for (const std::string& piece : Pieces(text, full)) {
    const Frame fs = Drawn(piece, shipped);
    const Frame ff = Drawn(piece, full);
    for (size_t i = 0; i < fs.pixels.size(); ++i) {
      if ((fs.pixels[i] & 0xFFFFFFu) != (ff.pixels[i] & 0xFFFFFFu)) {
        return "drawn \"" + piece + "\" differs at (" + std::to_string(i % kW) + ", " +
               std::to_string(i / kW) + ")";
      }
    }
  }
  return "";
}

class ShippedFont : public SdlPlatform {
 protected:
  void SetUp() override {
    SdlPlatform::SetUp();
    if (!std::ifstream(kFullFont).good()) {
      GTEST_SKIP() << "Debian's full face is not installed (" << kFullFont
                   << ", package fonts-mplus)";
    }
    std::string error;
    texts_ = RunTool("", &error);
    ASSERT_FALSE(texts_.empty()) << error;
    // The shipped faces first, then the full ones: a face is made from the latest registered file.
    ASSERT_GT(platform::RegisterFontFile(kShippedFont.c_str()), 0) << kShippedFont;
    for (int size : kSizes) shipped_.push_back(platform::CreateFontFace(size));
    ASSERT_GT(platform::RegisterFontFile(kFullFont), 0);
    for (int size : kSizes) full_.push_back(platform::CreateFontFace(size));
    for (size_t i = 0; i < shipped_.size(); ++i) {
      ASSERT_GE(shipped_[i], 0);
      ASSERT_GE(full_[i], 0);
    }
  }
  std::vector<std::string> texts_;
  std::vector<int> shipped_, full_;
};

TEST_F(ShippedFont, EveryTextOfTheGameIsDrawnAsWithTheFullFaceAtEverySize) {
  // The tool must have found the texts the screens show, or the comparison below proves little.
  for (const char* shown : {"Left Click To Start!!", "Mission : Infiltration", "CantClear", "SS"}) {
    EXPECT_NE(std::find(texts_.begin(), texts_.end(), shown), texts_.end()) << shown;
  }
  for (size_t k = 0; k < shipped_.size(); ++k) {
    for (const std::string& text : texts_) {
      EXPECT_EQ(SubsetDifference(shipped_[k], full_[k], text), "")
          << '"' << text << "\" at " << kSizes[k] << " px";
    }
  }
}

TEST_F(ShippedFont, ATextWithACharacterOutsideTheSubsetFailsTheCheckNamingIt) {
  std::string error;
  const std::vector<std::string> chars = RunTool("--chars", &error);
  ASSERT_EQ(chars.size(), 1u) << error;
  std::set<Uint32> used;
  for (Uint32 cp : CodePoints(chars[0])) used.insert(cp);
  // Characters the full face has and the game never draws: a capital, a small letter, a kana.
  std::vector<Uint32> outside;
  for (Uint32 first : {Uint32{'A'}, Uint32{'a'}, Uint32{0x3041}}) {
    for (Uint32 cp = first; cp < first + 26; ++cp) {
      if (!used.count(cp) && TTF_GlyphIsProvided32(platform::sdl::FontOf(full_[1]), cp)) {
        outside.push_back(cp);
        break;
      }
    }
  }
  ASSERT_EQ(outside.size(), 3u) << "no unused character found in one of the ranges";
  for (Uint32 cp : outside) {
    std::string utf8;
    if (cp < 0x80) {
      utf8 = std::string(1, static_cast<char>(cp));
    } else {
      utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    }
    const std::string text = "Left Click " + utf8;
    for (size_t k = 0; k < shipped_.size(); ++k) {
      const std::string why = SubsetDifference(shipped_[k], full_[k], text);
      EXPECT_NE(why.find(Name(cp)), std::string::npos)
          << '"' << text << "\" at " << kSizes[k] << " px: " << why;
    }
    // Past the glyph check, the pixels alone tell it too: the missing glyph is drawn as a box or
    // nothing, where the full face draws the character.
    TTF_Font* s = platform::sdl::FontOf(shipped_[1]);
    TTF_Font* f = platform::sdl::FontOf(full_[1]);
    SDL_Surface* a = TTF_RenderUTF8_Solid(s, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* b = TTF_RenderUTF8_Solid(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    bool same = a->w == b->w && a->h == b->h;
    for (int y = 0; same && y < a->h; ++y) {
      same = std::equal(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(a->pixels) + y * a->pitch + a->w,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch);
    }
    EXPECT_FALSE(same) << Name(cp) << " renders the same from both faces";
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
}

TEST_F(ShippedFont, IsFarSmallerThanTheFullFace) {
  std::ifstream shipped(kShippedFont, std::ios::binary | std::ios::ate);
  std::ifstream full(kFullFont, std::ios::binary | std::ios::ate);
  const auto s = static_cast<long long>(shipped.tellg());
  const auto f = static_cast<long long>(full.tellg());
  ASSERT_GT(s, 0);
  EXPECT_LT(s * 20, f) << "shipped " << s << " bytes, full face " << f;
}

}  // namespace
