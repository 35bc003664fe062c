#pragma once
// UI helpers the screens use: the fill-amount tween of the sliced-and-filled image, bounds of one rect in
// another's space, and centring a child in a scroll view.
#include <array>

#include "engine/core/math.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "tween/tween.hpp"

namespace simple_ui::extensions {

struct Bounds {
  engine::Vec3 center{0.f};
  engine::Vec3 size{0.f};
  engine::Vec3 min() const { return center - size * 0.5f; }
  engine::Vec3 max() const { return center + size * 0.5f; }
  void Encapsulate(const engine::Vec3& p);
};

namespace UiExtensions {

// Scratch space for TransformBoundsTo.
extern std::array<engine::Vec3, 4> Corners;

// The end value is clamped to [0, 1]; the image is the tween's target.
tween::Tween DOFillAmount(engine::ui::Image& image, float endValue, float duration);
// The axis-aligned bounds of `source`'s corners in `target`'s local space; empty without a source.
Bounds TransformBoundsTo(const engine::ui::RectTransform* source, const engine::Transform& target);
// A distance in the view's units as a change of the normalised scroll position on an axis (0 x, 1 y);
// 0 when the content is no larger than the view, which cannot scroll.
float NormalizeScrollDistance(const engine::ui::ScrollRect& scroll, int axis, float distance);
// Scrolls so that `target` is centred in the view; 0 horizontal, 1 vertical.
tween::Tween ScrollToCenter(engine::ui::ScrollRect& scroll, const engine::ui::RectTransform& target, float duration,
                            int axis);

}  // namespace UiExtensions
}  // namespace simple_ui::extensions
