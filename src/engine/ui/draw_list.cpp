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

DrawList buildDrawList() {
  UiSnapshot& snapshot = UiSnapshot::shared();
  snapshot.refresh();
  DrawList out;
  for (const UiLayer& layer : snapshot.layers()) {
    DrawLayer dl;
    dl.camera = layer.camera;
    dl.cameraDepth = layer.cameraDepth;
    dl.sortingOrder = layer.sortingOrder;
    for (const UiNode& n : layer.nodes) {
      Graphic* g = n.graphic;
      Color tint = g->tint();
      float alpha = snapshot.groupState(layer, n).alpha;
      Color c{g->color.r * tint.r, g->color.g * tint.g, g->color.b * tint.b, g->color.a * tint.a * alpha};
      if (c.a <= 0.f) continue;
      DrawItem item;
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
      dl.items.push_back(std::move(item));
    }
    out.layers.push_back(std::move(dl));
  }
  return out;
}

}  // namespace engine::ui
