#pragma once
// One view over every enabled root canvas: the graphics in draw order, grouped in sorting layers, with
// the group alpha, raycast flags and clip rect in effect. Drawing and ray casting both read it.
//
// The tree walk is cached: UI components and rect transforms report structural changes (enable,
// disable, reparenting, sibling order), and only then is the tree walked again. Values that change
// freely (group alpha and flags, sorting orders, camera depths, mask rects) are re-read on every refresh.
#include <cstdint>
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

class GraphicRaycaster;

struct UiNode {
  Graphic* graphic = nullptr;
  Image* image = nullptr;  // the graphic's kind, found once per walk: at most one of these is set
  Text* text = nullptr;
  RectTransform* rect = nullptr;
  GraphicRaycaster* raycaster = nullptr;  // the ray caster that owns this graphic (nearest above)
  int group = -1;                        // innermost canvas group (index), -1 none
  int mask = -1;                         // innermost mask (index), -1 none
};

// A run of graphics that sorts as one: a root canvas or a nested canvas overriding the sorting order.
struct UiLayer {
  Canvas* canvas = nullptr;
  Canvas* root = nullptr;
  Camera* camera = nullptr;  // null: overlay
  float cameraDepth = 0.f;
  int sortingOrder = 0;
  float scale = 1.f;  // canvas units to screen pixels
  int discovery = 0;
  int firstOrder = 0;  // global draw index of the first node; node i draws at firstOrder + i
  GroupState outer;    // canvas groups above the root canvas
  std::vector<UiNode> nodes;
};

class UiSnapshot {
 public:
  // Brings the view up to date: walks the tree again only after a structural change.
  void refresh();
  // Layers back to front: camera canvases by camera depth and sorting order, then overlays by sorting
  // order; equal keys keep canvas enable order.
  const std::vector<UiLayer>& layers() const { return layers_; }
  // The structure version the layers were walked for (node indices and pointers hold while it stands).
  uint64_t builtVersion() const { return builtVersion_; }
  size_t nodeCount() const;
  // Alpha and flags of the canvas groups in effect for a node.
  GroupState groupState(const UiLayer& layer, const UiNode& node) const;
  // The node's clip rect in world space, or null when nothing clips it.
  const Rect* clipRect(const UiNode& node) const {
    return node.mask >= 0 ? &maskRects_[static_cast<size_t>(node.mask)] : nullptr;
  }

  // Raycast targets owned by a ray caster, front to back, packed for the hit loop; world bounds are
  // cached against the rect's bounds version (many points are tested per frame).
  struct Target {
    RectTransform* rect = nullptr;
    uint32_t layer = 0;
    uint32_t node = 0;
    mutable uint64_t boundsVersion = 0;
    mutable Rect bounds;
    mutable bool axisAligned = false;
    bool hit(const Vec3& world) const {
      uint64_t v = rect->boundsVersion();
      if (v != boundsVersion) {
        axisAligned = rect->axisAlignedWorldBounds(bounds);
        boundsVersion = v;
      }
      return axisAligned ? bounds.contains(Vec2(world)) : rect->containsWorldPoint(world);
    }
  };
  const std::vector<Target>& targetsOf(const GraphicRaycaster* raycaster) const;

  // The shared view the event system, ray casters and the draw list use.
  static UiSnapshot& shared();

 private:
  struct GroupEntry {
    CanvasGroup* group;
    int parent;
  };
  struct MaskEntry {
    RectTransform* rect;
    int parent;
  };
  struct NestedCanvas {
    Canvas* canvas;
    bool overrideSorting;
  };
  void rebuild();
  void evaluate();
  void collectTargets();
  bool structureStale() const;
  void visit(RectTransform& rt, size_t layerIndex, int group, int mask, GraphicRaycaster* raycaster);

  std::vector<UiLayer> layers_;
  std::vector<GroupEntry> groups_;
  std::vector<MaskEntry> masks_;
  std::vector<NestedCanvas> nested_;
  std::vector<GroupState> groupStates_;
  std::vector<Rect> maskRects_;
  std::vector<std::pair<const GraphicRaycaster*, std::vector<Target>>> targets_;
  uint64_t builtVersion_ = 0;
  uint64_t targetsVersion_ = 0;
  std::vector<int> layerOrder_;  // discovery ids in the current layer order
  int discovery_ = 0;
};

// Bumped by UI components and rect transforms whenever the UI tree's structure changes.
void markUiStructureChanged();
uint64_t uiStructureVersion();

// World-space axis-aligned bounds of a rect transform.
Rect worldBounds(const RectTransform& rt);

}  // namespace engine::ui
