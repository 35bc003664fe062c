/*
 * Rasterises glyphs on first use into one atlas texture and remembers their place and metrics,
 * with fonts opened on demand per style and size. glyph() fills the atlas row by row from the top,
 * while placeSprite() packs images with a cursor of its own, so both can be drawn without a
 * texture change. When glyphs run out of room, glyph() only raises full_, and the next
 * beginFrame() empties the glyph part.
 */
#include "engine/render/ui/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/log.hpp"

namespace engine::render {

namespace {
// Indexed by the style bits: 1 is bold, 2 is oblique, 3 is both.
const char* kFaces[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};
}

// Bad input never stops the decoding: a wrong lead byte, a sequence cut off by the end or a bad
// continuation byte yields U+FFFD and moves on one byte, so the next valid character is still
// found.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload and each continuation adds 6 bits: E2 82 AC starts as
    // 2, becomes 0x82, then 0x20AC.
    uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? n : 1;
  }
  return out;
}

std::filesystem::path TextCache::fontsFolder() {
  if (const char* env = std::getenv("BULWARK_FONTS_DIR"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu";
}

TextCache::TextCache() : folder_(fontsFolder()) {
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("[TextCache] Can't start SDL2_ttf: ") + TTF_GetError());
  // Only the regular face is required, since font() can derive the other styles from it. These
  // checks come before the texture is created because the destructor doesn't run when a
  // constructor throws.
  if (!std::filesystem::exists(folder_ / kFaces[0]))
    throw std::runtime_error("[TextCache] Can't find the DejaVu fonts in " + folder_.string() +
                             " (install fonts-dejavu-core or set BULWARK_FONTS_DIR)");
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  std::vector<uint8_t> clear(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

TextCache::~TextCache() {
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  glDeleteTextures(1, &texture_);
}

// Style and size are normalised before the lookup, so sizes 200 and 300 share one font. The cache
// owns the font until the destructor closes it; a failed open throws and stores nothing.
TTF_Font* TextCache::font(int style, int size) {
  style &= 3;
  size = std::clamp(size, 4, 200);
  auto key = std::make_pair(style, size);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  auto path = folder_ / kFaces[style];
  TTF_Font* f = TTF_OpenFont(path.string().c_str(), size);
  if (!f && style != 0) {
    // A missing style face: synthesise it from the regular one.
    f = TTF_OpenFont((folder_ / kFaces[0]).string().c_str(), size);
    if (f) TTF_SetFontStyle(f, (style & 1 ? TTF_STYLE_BOLD : 0) | (style & 2 ? TTF_STYLE_ITALIC : 0));
  }
  if (!f) throw std::runtime_error("[TextCache] Can't open font " + path.string() + ": " + TTF_GetError());
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  return fonts_[key] = f;
}

FontMetrics TextCache::metrics(int style, int size) {
  TTF_Font* f = font(style, size);
  return {TTF_FontAscent(f), TTF_FontHeight(f), TTF_FontLineSkip(f)};
}

int TextCache::kerning(int style, int size, uint32_t previous, uint32_t codePoint) {
  return TTF_GetFontKerningSizeGlyphs32(font(style, size), previous, codePoint);
}

// The restart waits for a frame boundary because UVs already handed out this frame still point at
// the old glyphs. The sprite cursor is left alone, so sprite UVs survive it.
void TextCache::beginFrame() {
  if (!full_) return;
  ++generation_;
  glyphs_.clear();
  penX_ = penY_ = 1;
  rowHeight_ = 0;
  full_ = false;
}

// Returns a reference into glyphs_, so don't hold it across beginFrame(). Failures are cached too:
// a glyph that could not be drawn keeps its advance without `valid`, and is tried again only after
// a restart.
const Glyph& TextCache::glyph(int style, int size, uint32_t cp) {
  style &= 3;
  size = std::clamp(size, 4, 200);
  auto key = std::make_tuple(style, size, cp);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph g;
  TTF_Font* f = font(style, size);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
    g.advance = advance;
    if (cp > 32 && TTF_GlyphIsProvided32(f, cp)) {
      // Rendered white, so the vertex colour alone decides the tint when the UI shader multiplies
      // the two.
      SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
      SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
      if (rgba) {
        // Rows with a one-pixel gap: a 12 wide glyph at x 1 moves the pen to 14, and a row 20 high
        // at y 1 puts the next at 22.
        if (penX_ + rgba->w + 1 > kAtlasSize) {
          penX_ = 1;
          penY_ += rowHeight_ + 1;
          rowHeight_ = 0;
        }
        if (penY_ + rgba->h + 1 > kAtlasSize - kSpriteStrip) {
          full_ = true;  // this frame goes without the glyph; the atlas restarts next frame
        } else {
          glBindTexture(GL_TEXTURE_2D, texture_);
          glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
          // SDL may pad its rows, so GL is given the real row length in pixels; it goes back to 0
          // afterwards for uploads with tight rows.
          glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
          glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, rgba->w, rgba->h, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
          glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
          g.valid = true;
          g.width = rgba->w;
          g.height = rgba->h;
          g.offsetX = std::min(0, minx);
          const float inv = 1.f / kAtlasSize;
          g.u0 = penX_ * inv;
          g.v0 = penY_ * inv;
          g.u1 = (penX_ + rgba->w) * inv;
          g.v1 = (penY_ + rgba->h) * inv;
          penX_ += rgba->w + 1;
          rowHeight_ = std::max(rowHeight_, rgba->h);
        }
      }
      if (rgba) SDL_FreeSurface(rgba);
      if (s) SDL_FreeSurface(s);
    }
  }
  return glyphs_[key] = g;
}

}  // namespace engine::render

namespace engine::render {

// Expects tightly packed RGBA pixels with w and h at least 1. Returns false, with `uv` untouched,
// when the sprite and its border don't fit.
bool TextCache::placeSprite(int w, int h, const uint8_t* rgba, float uv[4]) {
  const int pad = 2, pw = w + 2 * pad, ph = h + 2 * pad;
  if (pw > kAtlasSize || ph > kSpriteStrip) return false;
  if (spriteX_ + pw > kAtlasSize) {
    spriteX_ = 0;
    spriteY_ += spriteRow_;
    spriteRow_ = 0;
  }
  if (spriteY_ + ph > kAtlasSize) return false;
  std::vector<uint8_t> padded(static_cast<size_t>(pw) * ph * 4);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      // Repeats the edge pixels into the border so linear filtering doesn't pick up a neighbour.
      // For w = 16, pw is 20: x 0 to 2 read column 0 and x 17 to 19 read column 15.
      int sx = std::clamp(x - pad, 0, w - 1), sy = std::clamp(y - pad, 0, h - 1);
      std::copy_n(rgba + (static_cast<size_t>(sy) * w + sx) * 4, 4, &padded[(static_cast<size_t>(y) * pw + x) * 4]);
    }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, spriteX_, spriteY_, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
  const float inv = 1.f / kAtlasSize;
  // The UVs cover the sprite without its border.
  uv[0] = (spriteX_ + pad) * inv;
  uv[1] = (spriteY_ + pad) * inv;
  uv[2] = (spriteX_ + pad + w) * inv;
  uv[3] = (spriteY_ + pad + h) * inv;
  spriteX_ += pw;
  spriteRow_ = std::max(spriteRow_, ph);
  return true;
}

}  // namespace engine::render
