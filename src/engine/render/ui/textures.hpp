#pragma once
// Sprite textures loaded from PNG files under the assets folder (stb_image), cached by name.
#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/math.hpp"

namespace engine::render {

class TextCache;

// A sprite: its texture and where it lies in it (texture coordinates, v down).
struct Texture {
  GLuint id = 0;
  int width = 1;
  int height = 1;
  float uv[4] = {0, 0, 1, 1};  // left, top, right, bottom
  bool owned = false;          // its own GL texture (too big for the atlas)
  Vec2 map(Vec2 local) const { return {uv[0] + (uv[2] - uv[0]) * local.x, uv[1] + (uv[3] - uv[1]) * local.y}; }
};

class TextureStore {
 public:
  // Sprites go into the atlas of `atlas` when they fit.
  explicit TextureStore(TextCache& atlas);
  ~TextureStore();
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  // "panel" or "sprites/panel" -> <assets>/sprites/panel.png. A missing file logs once and gives white.
  const Texture& sprite(const std::string& name);
  const Texture& white() const { return white_; }
  void setAssetsRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& assetsRoot() const { return root_; }

 private:
  std::filesystem::path root_;
  std::map<std::string, Texture, std::less<>> cache_;
  Texture white_;
  TextCache& atlas_;
};

}  // namespace engine::render
