#pragma once
// Rectangle arithmetic of the UI: anchored layout and the canvas scale factor. No engine objects here.
#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace engine::ui {

// An axis-aligned rectangle: min corner and size. In canvas space y grows upwards.
struct Rect {
  Vec2 min{0.f};
  Vec2 size{0.f};

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  float width() const { return size.x; }
  float height() const { return size.y; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  static Rect fromMinMax(Vec2 a, Vec2 b) { return {glm::min(a, b), glm::abs(b - a)}; }
  // Empty when the two do not overlap (size zero).
  static Rect intersect(const Rect& a, const Rect& b) {
    Vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max(), b.max());
    return {lo, glm::max(hi - lo, Vec2(0.f))};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a rect lies inside its parent's rect.
struct RectLayout {
  Rect rect;            // own rect, relative to its own pivot
  Vec2 anchorReference;  // point in the parent's space that the anchored position is measured from
};

// The rect of a child inside `parentRect` (parent space, relative to the parent's pivot):
// size = parent size × (anchorMax − anchorMin) + sizeDelta; the pivot lies at
// anchorReference + anchoredPosition, where the reference is the anchor box point at the pivot fraction.
inline RectLayout layoutRect(const Rect& parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta) {
  Vec2 boxMin = parentRect.min + parentRect.size * anchorMin;
  Vec2 boxSize = parentRect.size * (anchorMax - anchorMin);
  Vec2 size = boxSize + sizeDelta;
  return {Rect{-pivot * size, size}, boxMin + boxSize * pivot};
}

// Scale of a canvas that matches a reference resolution: width and height are blended in log space,
// so a window of half the reference size in both axes gives 0.5 whatever the blend.
inline float matchWidthOrHeightScale(Vec2 screen, Vec2 reference, float match) {
  if (screen.x <= 0.f || screen.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f) return 1.f;
  float logW = std::log2(screen.x / reference.x);
  float logH = std::log2(screen.y / reference.y);
  float m = std::clamp(match, 0.f, 1.f);
  return std::exp2(logW + (logH - logW) * m);
}

}  // namespace engine::ui
