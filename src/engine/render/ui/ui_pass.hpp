#pragma once
// Draws the UI toolkit's draw list: images (colour, sprite, sliced, filled, both) and texts, with group
// alpha and clip rects applied, camera canvases after their camera, overlays last.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/render/ui/painter.hpp"
#include "engine/render/ui/text_cache.hpp"
#include "engine/render/ui/textures.hpp"
#include "engine/ui/draw_list.hpp"

namespace engine::render {

class UiPass {
 public:
  UiPass();
  // Walks the canvases once per frame.
  void snapshot();
  // Draws the layers of `camera` (null: the overlays); returns draw calls.
  int render(Camera* camera, int screenWidth, int screenHeight);
  // Screen-space labels (debug draw): text centred on each point, one batch.
  struct Label {
    Vec2 position;  // screen pixels, top-left origin
    std::string text;
    Color color;
  };
  int renderLabels(const std::vector<Label>& labels, int screenWidth, int screenHeight);
  size_t nodeCount() const { return list_.itemCount(); }
  UiPainter& painter() { return painter_; }
  TextCache& text() { return *text_; }
  TextureStore& textures() { return textures_; }

 private:
  void drawImage(const ui::DrawItem& item);
  void drawText(const ui::DrawItem& item);

  std::unique_ptr<TextCache> text_;
  TextureStore textures_;
  UiPainter painter_;
  ui::DrawList list_;
};

}  // namespace engine::render
