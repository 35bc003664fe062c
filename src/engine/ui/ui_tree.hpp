#pragma once
// One pass over every enabled root canvas: the graphics in draw order, grouped in sorting layers, with
// the group alpha, raycast flags and clip rect in effect. Drawing and ray casting both read it.
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

class GraphicRaycaster;

struct UiNode {
  Graphic* graphic = nullptr;
  RectTransform* rect = nullptr;
  float groupAlpha = 1.f;
  bool blocksRaycasts = true;
  bool interactable = true;
  bool clipped = false;
  Rect clip;  // world space (y up), valid when clipped
  GraphicRaycaster* raycaster = nullptr;  // the ray caster that owns this graphic (nearest above)
  int order = 0;                         // global draw index: higher draws later (on top)
};

// A run of graphics that sorts as one: a root canvas or a nested canvas overriding the sorting order.
struct UiLayer {
  Canvas* canvas = nullptr;
  Camera* camera = nullptr;  // null: overlay
  float cameraDepth = 0.f;
  int sortingOrder = 0;
  float scale = 1.f;  // canvas units to screen pixels
  int discovery = 0;
  std::vector<UiNode> nodes;
};

class UiSnapshot {
 public:
  // Walks the canvases now. Layers end up back to front: camera canvases by camera depth and sorting
  // order, then overlays by sorting order; equal keys keep canvas enable order.
  void build();
  const std::vector<UiLayer>& layers() const { return layers_; }
  size_t nodeCount() const;

 private:
  void visit(RectTransform& rt, UiLayer* layer, size_t layerIndex, float alpha, bool blocks, bool interactable,
             bool clipped, const Rect& clip, GraphicRaycaster* raycaster);
  std::vector<UiLayer> layers_;
  int discovery_ = 0;
};

// World-space axis-aligned bounds of a rect transform.
Rect worldBounds(const RectTransform& rt);

}  // namespace engine::ui
