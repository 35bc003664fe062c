/*
 * Loads PNG sprites by name and packs them into the text atlas, giving an image its own GL texture
 * only when the atlas has no room for it. The constructor places the white block before any
 * sprite, and sprite() falls back to white when a name is refused or its file can't be loaded.
 * Results are cached by name, and `owned` marks the textures the destructor has to delete.
 */
#include "engine/render/ui/textures.hpp"

#include <stb_image.h>

#include "engine/core/log.hpp"
#include "engine/render/ui/text_cache.hpp"

namespace engine::render {

namespace {
GLuint upload(int w, int h, const unsigned char* rgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}
}  // namespace

TextureStore::TextureStore(TextCache& atlas) : atlas_(atlas) {
  // Plain rectangles sample a white block of the atlas, so they batch with sprites and text.
  std::vector<unsigned char> px(8 * 8 * 4, 255);
  white_.id = atlas_.texture();
  if (!atlas_.placeSprite(8, 8, px.data(), white_.uv)) {
    white_.id = upload(1, 1, px.data());
    white_.owned = true;
  }
  // Sample the block's centre only.
  float cx = (white_.uv[0] + white_.uv[2]) / 2, cy = (white_.uv[1] + white_.uv[3]) / 2;
  // Both corners collapse to one point, 4 texels from the edges of the 8x8 block, so a rectangle
  // of any size reads pure white.
  white_.uv[0] = white_.uv[2] = cx;
  white_.uv[1] = white_.uv[3] = cy;
}

TextureStore::~TextureStore() {
  if (white_.owned) glDeleteTextures(1, &white_.id);
  for (auto& [name, t] : cache_)
    if (t.owned) glDeleteTextures(1, &t.id);
}

const Texture& TextureStore::sprite(const std::string& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  // "panel" becomes "sprites/panel.png", while "sprites/panel.png" stays as it is.
  std::string rel = name.rfind("sprites/", 0) == 0 ? name : "sprites/" + name;
  if (rel.size() < 4 || rel.compare(rel.size() - 4, 4, ".png") != 0) rel += ".png";
  Texture t = white_;
  if (rel.find("..") != std::string::npos) {
    log::warning("[TextureStore] Refused sprite path: " + name);
    return cache_[name] = t;
  }
  auto path = root_ / rel;
  int w = 0, h = 0, n = 0;
  // The last argument forces four channels, which both placeSprite and upload expect.
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    log::warning("[TextureStore] Can't load sprite " + path.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
  } else {
    // Straight alpha in the file; the UI blends with straight alpha too.
    t = Texture{};
    t.width = w;
    t.height = h;
    t.id = atlas_.texture();
    if (!atlas_.placeSprite(w, h, data, t.uv)) {
      t.id = upload(w, h, data);
      t.owned = true;
    }
    stbi_image_free(data);
  }
  // Failures are cached too, so a bad name warns once. Map nodes don't move, so references handed
  // out earlier survive later loads.
  return cache_[name] = t;
}

}  // namespace engine::render
