/*
 * Flattens the canvases into sorted layers of graphics and keeps that view current with as little
 * work as it can. A global counter of structural changes is compared with the version the view was
 * built for, and refresh walks the hierarchy again only when the view is stale. The walk records
 * groups and masks as entries linked by index; evaluate then resolves those chains, sorts the
 * layers and numbers them for drawing. Target lists are collected again only after a new walk or a
 * changed layer order. Call refresh before reading, because node indices and pointers belong to
 * one walk.
 */
#include "engine/ui/ui_tree.hpp"

#include <algorithm>
#include <limits>

#include "engine/ui/raycaster.hpp"

namespace engine::ui {
namespace {
// Starts at 1 while a new snapshot holds 0, so the first refresh always walks the tree.
uint64_t structureVersion = 1;
}

void markUiStructureChanged() { ++structureVersion; }
uint64_t uiStructureVersion() { return structureVersion; }

UiSnapshot& UiSnapshot::shared() {
  static UiSnapshot s;
  return s;
}

Rect worldBounds(const RectTransform& rt) {
  auto c = rt.worldCorners();
  // Inverted extremes, so the first corner replaces both. The upper one needs lowest(), as min()
  // is the smallest positive float and would be wrong for corners that are all negative.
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

// A flipped overrideSorting decides whether a nested canvas has its own layer, so it is compared
// with the value seen during the walk. The version test comes first, so recorded canvas pointers
// are read only while their walk is still current.
bool UiSnapshot::structureStale() const {
  if (builtVersion_ != structureVersion) return true;
  for (const auto& n : nested_)
    if (n.canvas->overrideSorting != n.overrideSorting) return true;
  return false;
}

void UiSnapshot::refresh() {
  if (structureStale()) rebuild();
  evaluate();
}

void UiSnapshot::rebuild() {
  targets_.clear();
  // Keep the node buffers: their capacity is reused.
  std::vector<std::vector<UiNode>> spare;
  for (auto& l : layers_) {
    l.nodes.clear();
    spare.push_back(std::move(l.nodes));
  }
  layers_.clear();
  groups_.clear();
  masks_.clear();
  nested_.clear();
  discovery_ = 0;
  // Taken before the walk, so a structural change reported during it leaves the view stale and the
  // next refresh walks again.
  builtVersion_ = structureVersion;
  auto newLayer = [&]() {
    UiLayer l;
    if (!spare.empty()) {
      l.nodes = std::move(spare.back());
      spare.pop_back();
    }
    l.discovery = discovery_++;
    return l;
  };
  for (Canvas* c : Canvas::all()) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    RectTransform* rt = rectOf(c->object());
    if (!rt) continue;
    UiLayer layer = newLayer();
    layer.canvas = layer.root = c;
    layers_.push_back(std::move(layer));
    auto* ray = c->getComponent<GraphicRaycaster>();
    if (ray && !ray->isActiveAndEnabled()) ray = nullptr;
    visit(*rt, layers_.size() - 1, -1, -1, ray);
  }
}

// Depth first, parents before children, which gives the draw order within a layer. The indices and
// the ray caster are passed by value, so what a node changes reaches its own subtree and not its
// siblings. The layer is an index because adding to layers_ may move the elements.
void UiSnapshot::visit(RectTransform& rt, size_t layerIndex, int group, int mask, GraphicRaycaster* raycaster) {
  if (CanvasGroup* g = rt.canvasGroup()) {
    groups_.push_back({g, group});
    group = static_cast<int>(groups_.size()) - 1;
  }
  // A root canvas is already its layer's canvas and is skipped here. A nested one without an
  // override stays in the surrounding layer but may still bring its own ray caster.
  if (Canvas* c = rt.canvas(); c && layers_[layerIndex].canvas != c) {
    if (auto* ray = c->getComponent<GraphicRaycaster>(); ray && ray->isActiveAndEnabled()) raycaster = ray;
    nested_.push_back({c, c->overrideSorting});
    if (c->overrideSorting) {
      UiLayer layer;
      layer.canvas = c;
      layer.root = layers_[layerIndex].root;
      layer.discovery = discovery_++;
      layers_.push_back(std::move(layer));
      layerIndex = layers_.size() - 1;
    }
  }
  rt.rect();  // lays out a rect made under its parent before caches read it
  if (Graphic* g = rt.graphic()) {
    UiNode n;
    n.graphic = g;
    n.image = dynamic_cast<Image*>(g);
    n.text = n.image ? nullptr : dynamic_cast<Text*>(g);
    n.rect = &rt;
    n.group = group;
    n.mask = mask;
    n.raycaster = raycaster;
    layers_[layerIndex].nodes.push_back(n);
  }
  // Done after the node is stored, so a mask clips its descendants while its own graphic is
  // clipped only by the masks above.
  if (rt.mask()) {
    masks_.push_back({&rt, mask});
    mask = static_cast<int>(masks_.size()) - 1;
  }
  for (Transform* t : rt.children()) {
    RectTransform* child = rectOf(t);
    if (!child || !child->object().activeSelf()) continue;
    visit(*child, layerIndex, group, mask, raycaster);
  }
}

void UiSnapshot::evaluate() {
  // Groups and masks were recorded parents first, so one pass resolves their chains.
  groupStates_.resize(groups_.size());
  for (size_t i = 0; i < groups_.size(); ++i) {
    const CanvasGroup& g = *groups_[i].group;
    GroupState s;
    // A parent resolved to alpha 0.5 and an own alpha of 0.4 give 0.2; a group ignoring its
    // parents starts from the default state instead.
    if (groups_[i].parent >= 0 && !g.ignoreParentGroups) s = groupStates_[static_cast<size_t>(groups_[i].parent)];
    s.alpha *= g.alpha;
    s.interactable = s.interactable && g.interactable;
    s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts;
    groupStates_[i] = s;
  }
  maskRects_.resize(masks_.size());
  for (size_t i = 0; i < masks_.size(); ++i) {
    Rect own = worldBounds(*masks_[i].rect);
    // The parent's rect is already the intersection of its whole chain, so one more intersection
    // is enough.
    maskRects_[i] = masks_[i].parent >= 0 ? Rect::intersect(maskRects_[static_cast<size_t>(masks_[i].parent)], own) : own;
  }
  for (UiLayer& l : layers_) {
    l.camera = l.root->drawingCamera();
    l.cameraDepth = l.camera ? l.camera->depth : 0.f;
    l.sortingOrder = l.canvas->sortingOrder;
    l.scale = l.root->scaleFactor();
    // Groups above a root canvas (on plain parents, rare) apply to everything in it.
    Transform* above = l.root->object().transform().parent();
    l.outer = above ? groupStateOf(above->object()) : GroupState{};
  }
  // Discovery breaks ties, so a plain sort is stable enough and allocates nothing.
  std::sort(layers_.begin(), layers_.end(), [](const UiLayer& a, const UiLayer& b) {
    bool ao = a.camera == nullptr, bo = b.camera == nullptr;
    if (ao != bo) return bo;  // camera canvases first, overlays over them
    if (!ao && a.cameraDepth != b.cameraDepth) return a.cameraDepth < b.cameraDepth;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.discovery < b.discovery;
  });
  int order = 0;
  // Targets store positions in the sorted layers, so a new order outdates them even when the tree
  // is unchanged.
  bool reordered = layerOrder_.size() != layers_.size();
  layerOrder_.resize(layers_.size());
  for (size_t i = 0; i < layers_.size(); ++i) {
    UiLayer& l = layers_[i];
    if (layerOrder_[i] != l.discovery) reordered = true;
    layerOrder_[i] = l.discovery;
    // With layers of 3 and 2 nodes the first orders are 0 and 3, so the last node draws at 4.
    l.firstOrder = order;
    order += static_cast<int>(l.nodes.size());
  }
  if (reordered || targetsVersion_ != builtVersion_) collectTargets();
}

void UiSnapshot::collectTargets() {
  targetsVersion_ = builtVersion_;
  for (auto& [r, list] : targets_) list.clear();
  // Both loops run backwards to list the frontmost graphic first. The test precedes the decrement,
  // so index 0 is visited and the unsigned counter ends the loop correctly.
  for (size_t li = layers_.size(); li-- > 0;) {
    const UiLayer& l = layers_[li];
    for (size_t ni = l.nodes.size(); ni-- > 0;) {
      const UiNode& n = l.nodes[ni];
      if (!n.raycaster || !n.graphic->raycastTarget()) continue;
      auto it = std::find_if(targets_.begin(), targets_.end(), [&](auto& e) { return e.first == n.raycaster; });
      if (it == targets_.end()) it = targets_.insert(targets_.end(), {n.raycaster, {}});
      Target t;
      t.rect = n.rect;
      t.layer = static_cast<uint32_t>(li);
      t.node = static_cast<uint32_t>(ni);
      it->second.push_back(t);
    }
  }
}

const std::vector<UiSnapshot::Target>& UiSnapshot::targetsOf(const GraphicRaycaster* r) const {
  // A static empty list, so the returned reference is valid for a ray caster without targets.
  static const std::vector<Target> none;
  for (auto& [owner, list] : targets_)
    if (owner == r) return list;
  return none;
}

GroupState UiSnapshot::groupState(const UiLayer& l, const UiNode& n) const {
  GroupState s = n.group >= 0 ? groupStates_[static_cast<size_t>(n.group)] : GroupState{};
  if (n.group < 0 || !groups_[static_cast<size_t>(n.group)].group->ignoreParentGroups) {
    s.alpha *= l.outer.alpha;
    s.blocksRaycasts = s.blocksRaycasts && l.outer.blocksRaycasts;
    s.interactable = s.interactable && l.outer.interactable;
  }
  return s;
}

}  // namespace engine::ui
