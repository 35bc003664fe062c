#pragma once
// Sprite textures loaded from PNG files under the assets folder (stb_image), cached by name.
#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <string>

namespace engine::render {

struct Texture {
  GLuint id = 0;
  int width = 1;
  int height = 1;
};

class TextureStore {
 public:
  TextureStore();
  ~TextureStore();
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  // "panel" or "sprites/panel" -> <assets>/sprites/panel.png. A missing file logs once and gives white.
  const Texture& sprite(const std::string& name);
  const Texture& white() const { return white_; }
  void setAssetsRoot(std::filesystem::path root) { root_ = std::move(root); }

 private:
  std::filesystem::path root_;
  std::map<std::string, Texture, std::less<>> cache_;
  Texture white_;
};

}  // namespace engine::render
