#pragma once
// Glyphs rendered by SDL2_ttf (DejaVu fonts) into one atlas texture that also holds the UI sprites (a
// strip at the bottom), so a screen of panels, icons and text is one batch.
#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

struct Glyph {
  bool valid = false;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int width = 0, height = 0;  // bitmap size; its top is the line's top
  int offsetX = 0;            // from the pen position
  int advance = 0;
};

struct FontMetrics {
  int ascent = 0;
  int height = 0;
  int lineSkip = 0;
};

class TextCache {
 public:
  static constexpr int kAtlasSize = 2048;
  TextCache();  // throws std::runtime_error when SDL2_ttf or the fonts are missing
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // style: bit 0 bold, bit 1 italic. Sizes are pixels, clamped to [4, 200].
  const Glyph& glyph(int style, int size, uint32_t codePoint);
  FontMetrics metrics(int style, int size);
  int kerning(int style, int size, uint32_t previous, uint32_t codePoint);
  GLuint texture() const { return texture_; }
  // Places an RGBA image in the sprite strip (edges repeated around it against filtering bleed).
  // uv: left, top, right, bottom in texture coordinates. False when it does not fit.
  bool placeSprite(int width, int height, const uint8_t* rgba, float uv[4]);
  static constexpr int kSpriteStrip = 512;  // rows at the bottom kept for sprites
  // Frees the atlas when it filled up last frame (call between frames).
  void beginFrame();
  // Bumped each time the atlas is freed: glyph UVs from before are stale.
  uint64_t generation() const { return generation_; }

  // The fonts folder: $BULWARK_FONTS_DIR, else the system's DejaVu folder.
  static std::filesystem::path fontsFolder();

 private:
  TTF_Font* font(int style, int size);

  GLuint texture_ = 0;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::map<std::tuple<int, int, uint32_t>, Glyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  int spriteX_ = 0, spriteY_ = kAtlasSize - kSpriteStrip, spriteRow_ = 0;
  bool full_ = false;
  uint64_t generation_ = 1;
  std::filesystem::path folder_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine::render
