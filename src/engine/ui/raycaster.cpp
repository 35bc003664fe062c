#include "engine/ui/raycaster.hpp"

#include <algorithm>

#include "engine/ui/ui_tree.hpp"

namespace engine::ui {
namespace {
std::vector<GraphicRaycaster*>& list() {
  static std::vector<GraphicRaycaster*> l;
  return l;
}
const UiSnapshot* sharedSnapshot = nullptr;
}  // namespace

const std::vector<GraphicRaycaster*>& GraphicRaycaster::all() { return list(); }
void GraphicRaycaster::useSnapshot(const UiSnapshot* s) { sharedSnapshot = s; }

void GraphicRaycaster::onEnable() { list().push_back(this); }
void GraphicRaycaster::onDisable() {
  auto& l = list();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void GraphicRaycaster::raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
  if (sharedSnapshot) {
    raycastGraphics(*sharedSnapshot, data.position, results);
    return;
  }
  UiSnapshot snapshot;
  snapshot.build();
  raycastGraphics(snapshot, data.position, results);
}

void GraphicRaycaster::raycastGraphics(const UiSnapshot& snapshot, Vec2 screen, std::vector<RaycastResult>& results) {
  Vec3 world = screenToWorld(screen);
  size_t first = results.size();
  for (const UiLayer& layer : snapshot.layers()) {
    for (const UiNode& n : layer.nodes) {
      if (n.raycaster != this || !n.blocksRaycasts || !n.graphic->raycastTarget) continue;
      if (ignoreTransparent && n.groupAlpha * n.graphic->color.a <= 0.f) continue;
      if (n.clipped && !n.clip.contains(Vec2(world))) continue;
      if (!n.rect->containsWorldPoint(world)) continue;
      RaycastResult r;
      r.object = &n.graphic->object();
      r.graphic = n.graphic;
      r.module = this;
      r.screenPosition = screen;
      r.worldPosition = world;
      r.sortIndex = n.order;
      r.sortingOrder = layer.sortingOrder;
      results.push_back(r);
    }
  }
  std::sort(results.begin() + static_cast<std::ptrdiff_t>(first), results.end(),
            [](const RaycastResult& a, const RaycastResult& b) { return a.sortIndex > b.sortIndex; });
}

}  // namespace engine::ui
