#include "engine/ui/draw_list.hpp"

#include "engine/core/screen.hpp"
#include "engine/ui/ui_tree.hpp"

namespace engine::ui {
namespace {
Rect toScreenRect(const Rect& world) {
  float h = static_cast<float>(Screen::height());
  return {{world.min.x, h - world.max().y}, world.size};
}
}  // namespace

namespace {
// A fresh item that keeps the string and span buffers of the one it replaces. Field by field (keep in
// step with DrawItem): assigning a default-made item zeroes and copies hundreds of bytes per element.
// The placement (corners, bounds) and the spans are left for the caller, which keeps them when they
// were made from what it draws now.
DrawItem& reuse(std::vector<DrawItem>& items, size_t at) {
  if (at == items.size()) return items.emplace_back();
  DrawItem& item = items[at];
  item.kind = DrawKind::Image;
  item.object = nullptr;
  item.scale = 1.f;
  item.color = {};
  item.clipped = false;
  item.clip = {};
  item.sliced = false;
  item.border = Vec4(0.f);
  item.fillCenter = true;
  item.filled = false;
  item.fillMethod = FillMethod::Horizontal;
  item.fillOrigin = 0;
  item.fillAmount = 1.f;
  item.fillClockwise = true;
  item.preserveAspect = false;
  // spans: assigned over (texts) or cleared (images) below
  item.visibleCharacters = 0;
  item.fontSize = 0.f;
  item.fontStyle = FontStyle::Normal;
  item.alignment = TextAnchor::UpperLeft;
  item.horizontalOverflow = HorizontalOverflow::Wrap;
  item.verticalOverflow = VerticalOverflow::Truncate;
  item.lineSpacing = 1.f;
  return item;
}
}  // namespace

DrawList buildDrawList() {
  DrawList out;
  buildDrawList(out);
  return out;
}

void buildDrawList(DrawList& out) {
  UiSnapshot& snapshot = UiSnapshot::shared();
  snapshot.refresh();
  const uint64_t structure = snapshot.builtVersion();
  const int height = Screen::height();
  out.layers.resize(snapshot.layers().size());
  size_t layerIndex = 0;
  for (const UiLayer& layer : snapshot.layers()) {
    DrawLayer& dl = out.layers[layerIndex++];
    size_t used = 0;
    dl.camera = layer.camera;
    dl.cameraDepth = layer.cameraDepth;
    dl.sortingOrder = layer.sortingOrder;
    for (const UiNode& n : layer.nodes) {
      Graphic* g = n.graphic;
      if (!n.image && !n.text) continue;  // a graphic kind the renderer does not know (e.g. an invisible hit area)
      Color tint = g->tint();
      float alpha = snapshot.groupState(layer, n).alpha;
      Color c{g->color.r * tint.r, g->color.g * tint.g, g->color.b * tint.b, g->color.a * tint.a * alpha};
      if (c.a <= 0.f) continue;
      if (n.image && n.image->filled() && n.image->fillAmount() <= 0.f) continue;
      if (n.text && n.text->visibleCharacterCount() == 0) continue;
      const Object* object = &g->object();
      const bool fresh = used == dl.items.size() || dl.items[used].object != object;
      DrawItem& item = reuse(dl.items, used++);
      item.object = object;
      item.color = c;
      item.scale = layer.scale;
      // The placement stands while the rect's world version, the screen and the walk do.
      const uint64_t stamp = n.rect->boundsVersion();
      if (fresh || item.placedStamp != stamp || item.placedStructure != structure || item.placedHeight != height) {
        auto wc = n.rect->worldCorners();
        Vec2 lo(1e30f), hi(-1e30f);
        for (size_t i = 0; i < 4; ++i) {
          item.corners[i] = worldToScreen(wc[i]);
          lo = glm::min(lo, item.corners[i]);
          hi = glm::max(hi, item.corners[i]);
        }
        item.bounds = {lo, hi - lo};
        item.placedStamp = stamp;
        item.placedStructure = structure;
        item.placedHeight = height;
      }
      if (const Rect* clip = snapshot.clipRect(n)) {
        item.clipped = true;
        item.clip = toScreenRect(*clip);
      }
      if (const Image* img = n.image) {
        item.kind = DrawKind::Image;
        if (item.sprite != img->sprite) item.sprite = img->sprite;
        item.sliced = img->sliced();
        item.border = img->border * layer.scale;
        item.fillCenter = img->fillCenter;
        item.filled = img->filled();
        item.fillMethod = img->fillMethod;
        item.fillOrigin = img->fillOrigin;
        item.fillAmount = img->fillAmount();
        item.fillClockwise = img->fillClockwise;
        item.preserveAspect = img->preserveAspect;
        item.spans.clear();
        item.spansVersion = 0;
        item.font.clear();
      } else {
        const Text* txt = n.text;
        item.kind = DrawKind::Text;
        item.sprite.clear();
        // The spans are copied only after the text was parsed again.
        const uint64_t parse = txt->parsedVersion();
        if (item.spansVersion != parse) {
          item.spans = txt->parsed().spans;
          item.spansVersion = parse;
        }
        item.visibleCharacters = txt->visibleCharacterCount();
        item.fontSize = static_cast<float>(txt->fontSize) * layer.scale;
        if (item.font != txt->font) item.font = txt->font;
        item.fontStyle = txt->fontStyle;
        item.alignment = txt->alignment;
        item.horizontalOverflow = txt->horizontalOverflow;
        item.verticalOverflow = txt->verticalOverflow;
        item.lineSpacing = txt->lineSpacing;
      }
    }
    dl.items.resize(used);
  }
}

}  // namespace engine::ui
