/*
 * Measures one rect in another's space and turns the result into scroll tweens. ScrollToCenter
 * compares the view's and the target's centres in view space, NormalizeScrollDistance converts the
 * gap to a normalised step, and the clamped result becomes the tween's end value.
 * TransformBoundsTo overwrites the shared Corners array, so these functions must not run on
 * several threads at once.
 */
#include "simple_ui/extensions/ui_extensions.hpp"

#include <algorithm>
#include <limits>

#include "tween/ui/ui_tweens.hpp"

namespace simple_ui::extensions {

using namespace engine;
using namespace engine::ui;

void Bounds::Encapsulate(const Vec3& p) {
  // Both extremes are computed before center changes, because min() and max() derive from center
  // and size.
  Vec3 lo = glm::min(min(), p), hi = glm::max(max(), p);
  center = (lo + hi) * 0.5f;
  size = hi - lo;
}

namespace UiExtensions {

std::array<Vec3, 4> Corners{};

// The end value is clamped to [0, 1]; the image is the tween's target.
tween::Tween DOFillAmount(Image& image, float endValue, float duration) {
  return tween::fillAmount(image, endValue, duration);
}

Bounds TransformBoundsTo(const RectTransform* source, const Transform& target) {
  if (!source) return {};
  Corners = source->worldCorners();
  Mat4 toLocal = target.worldToLocalMatrix();
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vec3& c : Corners) {
    Vec3 p = Vec3(toLocal * Vec4(c, 1.f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Starts as a point at lo, so encapsulating hi gives the exact box without pulling in the
  // origin.
  Bounds b{lo, Vec3(0.f)};
  b.Encapsulate(hi);
  return b;
}

namespace {
Bounds viewBounds(const RectTransform& view) {
  const Rect& r = view.rect();
  return {Vec3(r.center(), 0.f), Vec3(r.size, 0.f)};
}
}  // namespace

float NormalizeScrollDistance(const ScrollRect& scroll, int axis, float distance) {
  const RectTransform* view = scroll.viewRect();
  if (!view || axis < 0 || axis > 1) return 0.f;
  Bounds vb = viewBounds(*view);
  Bounds content = TransformBoundsTo(scroll.contentRect(), *view);
  float hidden = content.size[axis] - vb.size[axis];
  // Content that fits cannot scroll: dividing would give infinity, or flip the sign.
  if (!(hidden > 0.f)) return 0.f;
  return distance / hidden;
}

tween::Tween ScrollToCenter(ScrollRect& scroll, const RectTransform& target, float duration, int axis) {
  const RectTransform* view = scroll.viewRect();
  if (!view) return {};
  Bounds vb = viewBounds(*view);
  Bounds element = TransformBoundsTo(&target, *view);
  if (axis == 1) {
    // With the view's centre at 0, the element's at -100 and content 600 high in a 400 view,
    // offset is 100 and the step 100 / 200 = 0.5, so position 1 goes to 0.5.
    float offset = vb.center.y - element.center.y;
    float to = std::clamp(scroll.verticalNormalizedPosition() - NormalizeScrollDistance(scroll, 1, offset), 0.f, 1.f);
    return tween::verticalNormalizedPos(scroll, to, duration);
  }
  float offset = vb.center.x - element.center.x;
  float to = std::clamp(scroll.horizontalNormalizedPosition() - NormalizeScrollDistance(scroll, 0, offset), 0.f, 1.f);
  return tween::horizontalNormalizedPos(scroll, to, duration);
}

}  // namespace UiExtensions
}  // namespace simple_ui::extensions
