#pragma once
// A transform laid out inside its parent's rectangle by anchors, pivot, anchored position and size delta.
//
// Canvas space: x right, y up, in canvas units (reference pixels under a scaler). A screen-space canvas
// puts its root at the centre of the screen, so world space of UI objects is screen pixels with the origin
// at the bottom-left and y up; `screenToWorld` / `worldToScreen` convert to the core's screen pixels
// (origin top-left, y down).
//
// The local position's x and y are derived from the layout: anchoredPosition = localPosition.xy − the
// anchor reference point, so moving the transform directly (tweens of local position) and setting the
// anchored position agree. A change of the parent's rect re-lays out the subtree; reparenting keeps the
// anchored position and size delta (the layout), as UI elements are placed relative to their parent.
#include <array>

#include "engine/core/transform.hpp"
#include "engine/ui/rect.hpp"

namespace engine::ui {

class Graphic;
class CanvasGroup;
class Canvas;
class RectMask;

class RectTransform final : public Transform {
 public:
  explicit RectTransform(Object* owner) : Transform(owner) {}

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 v);  // keeps the anchored position: the rect moves around the pivot
  void setSizeDelta(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  // Size along an axis regardless of anchors (size delta adjusted).
  void setSizeWithCurrentAnchors(int axis, float size);
  // Stretches over the parent (anchors 0..1, size delta 0, centred).
  void stretchToParent();

  // Own rect relative to the pivot, in local units.
  const Rect& rect() const {
    ensureLayout();
    return rect_;
  }
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> worldCorners() const;
  Vec3 worldCenter() const;
  Vec2 worldToLocal(const Vec3& world) const { return Vec2(inverseTransformPoint(world)); }
  // Is the world point inside the rect (any rotation or scale)?
  bool containsWorldPoint(const Vec3& world) const;
  // Changes whenever the rect's world placement or size may have changed (caches compare it).
  // A size change marks the transform changed too, so the world version covers both.
  uint64_t boundsVersion() const { return worldVersion(); }
  // World bounds when the rect is axis-aligned in world space (no rotation or shear); false otherwise.
  bool axisAlignedWorldBounds(Rect& out) const;

  // Copies anchors, pivot, size delta and the anchor reference (object copies).
  void copyLayoutFrom(const RectTransform& other);

  // Re-lays out this rect and its subtree from the parent's rect.
  void relayout();

  // The parent's rect transform (null when the parent is a plain transform or absent).
  RectTransform* parentRect() const;

  // Components that the UI walks: of each kind, the first live one on the object (component order).
  // Each of them calls refreshUiComponents() when it is enabled, disabled or destroyed, so a component
  // added in the frame the old one goes takes over.
  Graphic* graphic() const { return graphic_; }
  CanvasGroup* canvasGroup() const { return group_; }
  Canvas* canvas() const { return canvas_; }
  RectMask* mask() const { return mask_; }
  void refreshUiComponents();

 protected:
  void onParentChanged() override;

 private:
  friend class Graphic;
  friend class CanvasGroup;
  friend class Canvas;
  friend class RectMask;
  void layoutSelf(bool recurse);
  // Objects made directly under a parent are linked without a parent-change call; catch up on first use.
  void ensureLayout() const {
    if (laidOutParent_ != parent()) const_cast<RectTransform*>(this)->layoutSelf(true);
  }

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 sizeDelta_{100.f};
  Vec2 anchorRef_{0.f};  // reference used for the current local position
  Rect rect_{Vec2(-50.f), Vec2(100.f)};
  const Transform* laidOutParent_ = nullptr;

  Graphic* graphic_ = nullptr;
  CanvasGroup* group_ = nullptr;
  Canvas* canvas_ = nullptr;
  RectMask* mask_ = nullptr;
};

// The rect transform of an object, or null when it has a plain transform.
RectTransform* rectOf(const Object& o);
RectTransform* rectOf(Transform* t);

// Screen pixels (top-left origin, y down) <-> UI world space (bottom-left origin, y up).
Vec3 screenToWorld(Vec2 screen);
Vec2 worldToScreen(const Vec3& world);

}  // namespace engine::ui
