#pragma once
// Draws the UI toolkit's draw list: images (colour, sprite, sliced, filled, both) and texts, with group
// alpha and clip rects applied, camera canvases after their camera, overlays last.
#include <memory>
#include <string>
#include <unordered_map>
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
  // A glyph of a laid-out text: frame fractions, atlas UVs, the span's colour if it has one.
  struct GlyphQuad {
    Vec2 f0, f1, uv0, uv1;
    Color color;
    bool ownColor;
    int index;  // character index, against the visible count
  };
  // A text's glyphs and what they were laid out for.
  struct TextLayout {
    std::vector<GlyphQuad> quads;
    bool valid = false;
    float width = 0, height = 0;  // the rect on screen, pixels
    uint64_t atlasGeneration = 0;
    float scale = 0, fontSize = 0, lineSpacing = 0;
    ui::FontStyle fontStyle{};
    ui::TextAnchor alignment{};
    ui::HorizontalOverflow horizontalOverflow{};
    ui::VerticalOverflow verticalOverflow{};
    std::vector<ui::TextSpan> spans;
    uint64_t spansVersion = 0;
    uint64_t lastFrame = 0;
    bool matches(const ui::DrawItem& item, float width, float height, uint64_t atlas) const;
  };
  // An element's vertices as last made, and what they were made from.
  struct ItemVertices {
    uintptr_t key = 0;
    ui::DrawItem look;
    GLuint texture = 0;
    uint64_t atlasGeneration = 0;
    std::vector<UiVertex> vertices;
    uint64_t lastFrame = 0;
    bool valid = false;
  };
  void drawCached(const ui::DrawItem& item);
  void drawImage(const ui::DrawItem& item);
  void drawText(const ui::DrawItem& item);
  void layoutText(const ui::DrawItem& item, float width, float height, std::vector<GlyphQuad>& out);

  std::unique_ptr<TextCache> text_;
  TextureStore textures_;
  UiPainter painter_;
  ui::DrawList list_;
  std::unordered_map<const Object*, TextLayout> layouts_;
  std::unordered_map<uintptr_t, ItemVertices> items_;  // by object, low bit set for texts
  // The entry each place in the frame's drawing order had last frame: a HUD draws the same elements in
  // the same order frame after frame, so a look-up is mostly one compare. Cleared whenever entries go.
  std::vector<ItemVertices*> byPlace_;
  size_t place_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace engine::render
