/*
 * Keeps the list of enabled ray casters and tests one caster's targets against a screen point.
 * raycast() refreshes the shared snapshot before raycastGraphics() reads it, and targets that miss
 * the point, are clipped away or sit in a group that lets rays through are dropped. Enabling or
 * disabling a caster marks the structure changed.
 */
#include "engine/ui/raycaster.hpp"

#include <algorithm>

#include "engine/ui/ui_tree.hpp"

namespace engine::ui {
namespace {
std::vector<GraphicRaycaster*>& list() {
  static auto* l = new std::vector<GraphicRaycaster*>();  // never destroyed: see selectable.cpp
  return *l;
}
}  // namespace

const std::vector<GraphicRaycaster*>& GraphicRaycaster::all() { return list(); }
void GraphicRaycaster::onEnable() {
  list().push_back(this);
  markUiStructureChanged();
}
void GraphicRaycaster::onDisable() {
  auto& l = list();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  markUiStructureChanged();
}

void GraphicRaycaster::raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
  UiSnapshot& snapshot = UiSnapshot::shared();
  snapshot.refresh();
  raycastGraphics(snapshot, data.position, results);
}

void GraphicRaycaster::raycastGraphics(const UiSnapshot& snapshot, Vec2 screen, std::vector<RaycastResult>& results) {
  Vec3 world = screenToWorld(screen);
  const auto& layers = snapshot.layers();
  // The target list is front to back already, so results come out sorted.
  for (const UiSnapshot::Target& t : snapshot.targetsOf(this)) {
    // Cheap geometry first: most targets miss the point.
    if (!t.hit(world)) continue;
    const UiLayer& layer = layers[t.layer];
    const UiNode& n = layer.nodes[t.node];
    if (const Rect* clip = snapshot.clipRect(n); clip && !clip->contains(Vec2(world))) continue;
    GroupState gs = snapshot.groupState(layer, n);
    if (!gs.blocksRaycasts) continue;
    // Group alpha times colour alpha: 0.5 × 0 is skipped, 0.5 × 0.1 still hits. The transition
    // tint is not counted.
    if (ignoreTransparent && gs.alpha * n.graphic->color.a <= 0.f) continue;
    RaycastResult r;
    r.object = &n.graphic->object();
    r.graphic = n.graphic;
    r.module = this;
    r.screenPosition = screen;
    r.worldPosition = world;
    // First order 40 and node 3 give 43; raycastAll() puts higher numbers in front.
    r.sortIndex = layer.firstOrder + static_cast<int>(t.node);
    r.sortingOrder = layer.sortingOrder;
    results.push_back(r);
  }
}

}  // namespace engine::ui
