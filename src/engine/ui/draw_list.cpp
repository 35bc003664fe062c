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
DrawItem& reuse(std::vector<DrawItem>& items, size_t at) {
  if (at == items.size()) return items.emplace_back();
  DrawItem& item = items[at];
  item.kind = DrawKind::Image;
  item.object = nullptr;
  item.corners = {};
  item.bounds = {};
  item.scale = 1.f;
  item.color = {};
  item.clipped = false;
  item.clip = {};
  item.sprite.clear();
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
  item.font.clear();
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
      Color tint = g->tint();
      float alpha = snapshot.groupState(layer, n).alpha;
      Color c{g->color.r * tint.r, g->color.g * tint.g, g->color.b * tint.b, g->color.a * tint.a * alpha};
      if (c.a <= 0.f) continue;
      DrawItem& item = reuse(dl.items, used);
      item.object = &g->object();
      item.color = c;
      item.scale = layer.scale;
      auto wc = n.rect->worldCorners();
      Vec2 lo(1e30f), hi(-1e30f);
      for (int i = 0; i < 4; ++i) {
        item.corners[static_cast<size_t>(i)] = worldToScreen(wc[static_cast<size_t>(i)]);
        lo = glm::min(lo, item.corners[static_cast<size_t>(i)]);
        hi = glm::max(hi, item.corners[static_cast<size_t>(i)]);
      }
      item.bounds = {lo, hi - lo};
      if (const Rect* clip = snapshot.clipRect(n)) {
        item.clipped = true;
        item.clip = toScreenRect(*clip);
      }
      if (auto* img = dynamic_cast<Image*>(g)) {
        item.kind = DrawKind::Image;
        item.sprite = img->sprite;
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
        if (item.filled && item.fillAmount <= 0.f) continue;
      } else if (auto* txt = dynamic_cast<Text*>(g)) {
        item.kind = DrawKind::Text;
        item.spans = txt->parsed().spans;
        item.visibleCharacters = txt->visibleCharacterCount();
        if (item.visibleCharacters == 0) continue;
        item.fontSize = static_cast<float>(txt->fontSize) * layer.scale;
        item.font = txt->font;
        item.fontStyle = txt->fontStyle;
        item.alignment = txt->alignment;
        item.horizontalOverflow = txt->horizontalOverflow;
        item.verticalOverflow = txt->verticalOverflow;
        item.lineSpacing = txt->lineSpacing;
      } else {
        continue;  // a graphic kind the renderer does not know (e.g. an invisible hit area)
      }
      ++used;
    }
    dl.items.resize(used);
  }
}

}  // namespace engine::ui
