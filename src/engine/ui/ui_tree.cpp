#include "engine/ui/ui_tree.hpp"

#include <algorithm>
#include <limits>

#include "engine/ui/raycaster.hpp"

namespace engine::ui {

Rect worldBounds(const RectTransform& rt) {
  auto c = rt.worldCorners();
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (auto& p : c) {
    lo = glm::min(lo, Vec2(p));
    hi = glm::max(hi, Vec2(p));
  }
  return {lo, hi - lo};
}

size_t UiSnapshot::nodeCount() const {
  size_t n = 0;
  for (auto& l : layers_) n += l.nodes.size();
  return n;
}

void UiSnapshot::build() {
  // Keep the layers' node buffers between builds: this runs every frame.
  for (auto& l : layers_) l.nodes.clear();
  std::vector<UiLayer> old = std::move(layers_);
  layers_.clear();
  discovery_ = 0;
  auto take = [&old]() {
    UiLayer l;
    if (!old.empty()) {
      l.nodes = std::move(old.back().nodes);
      old.pop_back();
    }
    return l;
  };
  for (Canvas* c : Canvas::all()) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    RectTransform* rt = rectOf(c->object());
    if (!rt) continue;
    UiLayer layer = take();
    layer.canvas = c;
    layer.camera = c->drawingCamera();
    layer.cameraDepth = layer.camera ? layer.camera->depth : 0.f;
    layer.sortingOrder = c->sortingOrder;
    layer.scale = c->scaleFactor();
    layer.discovery = discovery_++;
    layers_.push_back(std::move(layer));
    GroupState gs = groupStateOf(c->object());
    auto* ray = c->getComponent<GraphicRaycaster>();
    if (ray && !ray->isActiveAndEnabled()) ray = nullptr;
    visit(*rt, nullptr, layers_.size() - 1, gs.alpha, gs.blocksRaycasts, gs.interactable, false, Rect{}, ray);
  }
  std::stable_sort(layers_.begin(), layers_.end(), [](const UiLayer& a, const UiLayer& b) {
    bool ao = a.camera == nullptr, bo = b.camera == nullptr;
    if (ao != bo) return bo;  // camera canvases first, overlays over them
    if (!ao && a.cameraDepth != b.cameraDepth) return a.cameraDepth < b.cameraDepth;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.discovery < b.discovery;
  });
  int order = 0;
  for (auto& l : layers_)
    for (auto& n : l.nodes) n.order = order++;
}

void UiSnapshot::visit(RectTransform& rt, UiLayer*, size_t layerIndex, float alpha, bool blocks, bool interactable,
                       bool clipped, const Rect& clip, GraphicRaycaster* raycaster) {
  if (CanvasGroup* g = rt.canvasGroup()) {
    if (g->ignoreParentGroups) {
      alpha = g->alpha;
      blocks = g->blocksRaycasts;
      interactable = g->interactable;
    } else {
      alpha *= g->alpha;
      blocks = blocks && g->blocksRaycasts;
      interactable = interactable && g->interactable;
    }
  }
  if (Canvas* c = rt.canvas(); c && layers_[layerIndex].canvas != c) {
    if (auto* ray = c->getComponent<GraphicRaycaster>(); ray && ray->isActiveAndEnabled()) raycaster = ray;
    if (c->overrideSorting) {
      const UiLayer& parent = layers_[layerIndex];
      UiLayer layer;
      layer.canvas = c;
      layer.camera = parent.camera;
      layer.cameraDepth = parent.cameraDepth;
      layer.sortingOrder = c->sortingOrder;
      layer.scale = parent.scale;
      layer.discovery = discovery_++;
      layers_.push_back(std::move(layer));
      layerIndex = layers_.size() - 1;
    }
  }
  if (Graphic* g = rt.graphic()) {
    UiNode n;
    n.graphic = g;
    n.rect = &rt;
    n.groupAlpha = alpha;
    n.blocksRaycasts = blocks;
    n.interactable = interactable;
    n.clipped = clipped;
    n.clip = clip;
    n.raycaster = raycaster;
    layers_[layerIndex].nodes.push_back(n);
  }
  Rect childClip = clip;
  if (rt.mask()) {
    Rect own = worldBounds(rt);
    childClip = clipped ? Rect::intersect(clip, own) : own;
    clipped = true;
  }
  for (Transform* t : rt.children()) {
    RectTransform* child = rectOf(t);
    if (!child || !child->object().activeSelf()) continue;
    visit(*child, nullptr, layerIndex, alpha, blocks, interactable, clipped, childClip, raycaster);
  }
}

}  // namespace engine::ui
