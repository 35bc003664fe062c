#pragma once
// What a renderer needs to draw the UI, in order. Build it once per frame after the game updated.
//
// Layers come back to front: every camera canvas after its camera (by camera depth, then sorting order),
// then the overlays by sorting order. Items inside a layer are back to front (hierarchy order).
// All positions are screen pixels with the core's convention: origin top-left, y down.
#include <array>
#include <string>
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect.hpp"

namespace engine::ui {

enum class DrawKind { Image, Text };

struct DrawItem {
  DrawKind kind = DrawKind::Image;
  const Object* object = nullptr;
  // The rect's corners on screen: bottom-left, top-left, top-right, bottom-right of the element
  // (rotations and scales included), and their bounds (min = top-left).
  std::array<Vec2, 4> corners{};
  Rect bounds;
  float scale = 1.f;  // canvas units to screen pixels (borders and font sizes below are already scaled)
  Color color;        // graphic colour × transition tint × canvas group alpha
  bool clipped = false;
  Rect clip;  // screen pixels (min = top-left), valid when clipped

  // Image.
  std::string sprite;  // empty: a plain rectangle
  bool sliced = false;
  Vec4 border{0.f};  // screen pixels: left, bottom, right, top
  bool fillCenter = true;
  bool filled = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.f;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Text: the full spans (lay them all out so the text does not move) and how many characters to draw.
  std::vector<TextSpan> spans;
  int visibleCharacters = 0;
  float fontSize = 0.f;  // screen pixels; a span's own size is in canvas units (multiply by scale)
  std::string font;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
  float lineSpacing = 1.f;

  // What `corners`, `bounds` and `spans` were made from, so the next frame's list keeps them while
  // their element stands still. Spans with a version are a copy of that parse (0: not tracked).
  uint64_t spansVersion = 0;
  uint64_t placedStamp = 0;      // the rect's world version
  uint64_t placedStructure = 0;  // the UI structure version
  int placedHeight = -1;         // screen height (the corners' y is flipped against it)
};

struct DrawLayer {
  const Camera* camera = nullptr;  // null: overlay, drawn after every camera
  float cameraDepth = 0.f;
  int sortingOrder = 0;
  std::vector<DrawItem> items;
};

struct DrawList {
  std::vector<DrawLayer> layers;
  size_t itemCount() const {
    size_t n = 0;
    for (auto& l : layers) n += l.items.size();
    return n;
  }
};

// Walks the enabled canvases now. Fully transparent items are left out.
DrawList buildDrawList();
// The same into `out`, reusing its buffers (a renderer's list from the frame before).
void buildDrawList(DrawList& out);

}  // namespace engine::ui
