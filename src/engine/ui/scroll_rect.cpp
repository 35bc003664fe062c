/*
 * Moves a content rect within a view rect by dragging, inertia or normalised position, and handles
 * its edges. Bounds are compared in the view's local space, where calculateOffset works out the
 * correction that dragging and lateUpdate apply according to the movement type. A drag places the
 * content relative to where both started, while lateUpdate measures its speed so that the motion
 * can go on after release. Moves made here go through the anchored position and are reported by
 * onValueChanged.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/ui/ui_tree.hpp"

namespace engine::ui {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x), which keeps the spring stable on long frames. With a smooth time of 0.1
  // and dt of 0.02, x is 0.4 and e about 0.67.
  float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step reached or passed the target from either side. The result then snaps to the
  // target and the velocity becomes 0; dt must be above zero here.
  if ((target - current > 0.f) == (out > target)) {
    out = target;
    velocity = (out - target) / dt;
  }
  return out;
}

void ScrollRect::awake() {
  // A reference set from code before waking survives when the file gave none.
  if (contentRead) content = contentRead;
  if (viewportRead) viewport = viewportRead;
  contentRead = viewportRead = nullptr;
}

void ScrollRect::onCloned(const CloneMap& map) {
  content = map.map(content.get());
  viewport = map.map(viewport.get());
}

RectTransform* ScrollRect::contentRect() const {
  Object* c = content.get();
  return c ? rectOf(*c) : nullptr;
}
RectTransform* ScrollRect::viewRect() const {
  Object* v = viewport.get();
  return rectOf(v ? *v : object());
}

Rect ScrollRect::viewBounds() const {
  RectTransform* v = viewRect();
  return v ? v->rect() : Rect{};
}

Rect ScrollRect::contentBounds() const {
  RectTransform* c = contentRect();
  RectTransform* v = viewRect();
  if (!c || !v) return {};
  Mat4 toView = v->worldToLocalMatrix();
  Vec2 lo(1e30f), hi(-1e30f);
  // Takes the four corners because rotated content needs the box around them, not just two
  // opposite points.
  for (const Vec3& w : c->worldCorners()) {
    Vec2 p = Vec2(toView * Vec4(w, 1.f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

float ScrollRect::normalized(int axis) const {
  Rect view = viewBounds(), cont = contentBounds();
  float hidden = cont.size[axis] - view.size[axis];
  // Content no larger than the view: 0 or 1 by which edge it sits past, never a division by zero.
  if (hidden <= 0.f) return view.min[axis] > cont.min[axis] ? 1.f : 0.f;
  // With the view at 0 and 100 long, and content at -50 and 300 long, 200 is hidden and the result
  // is 50/200 = 0.25.
  return (view.min[axis] - cont.min[axis]) / hidden;
}

void ScrollRect::setNormalized(int axis, float value) {
  RectTransform* c = contentRect();
  if (!c) return;
  Rect view = viewBounds(), cont = contentBounds();
  float hidden = cont.size[axis] - view.size[axis];
  // The inverse of normalized: 0.25 with 200 hidden puts the content's minimum at -50. Content
  // that fits has nothing hidden and goes to the view's minimum edge for any value.
  float targetMin = view.min[axis] - value * std::max(0.f, hidden);
  float offset = targetMin - cont.min[axis];
  if (std::abs(offset) <= 0.01f) return;
  Vec2 p = c->anchoredPosition();
  p[axis] += offset;
  c->setAnchoredPosition(p);
  // Stops leftover inertia from carrying the content away from the requested position, before
  // listeners run.
  velocity_[axis] = 0.f;
  onValueChanged.invoke(normalizedPosition());
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
  setNormalized(0, p.x);
  setNormalized(1, p.y);
}

// The result is signed to be added to the position. If the content is smaller than the view, the
// left and top edges win: content from 0 to 60 in a view of 100 moves up by 40.
Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
  Vec2 offset(0.f);
  if (movementType == MovementType::Unrestricted) return offset;
  Rect view = viewBounds(), cont = contentBounds();
  Vec2 lo = cont.min + delta, hi = cont.max() + delta;
  if (horizontal) {
    if (lo.x > view.min.x) offset.x = view.min.x - lo.x;
    else if (hi.x < view.max().x) offset.x = view.max().x - hi.x;
  }
  if (vertical) {
    if (hi.y < view.max().y) offset.y = view.max().y - hi.y;
    else if (lo.y > view.min.y) offset.y = view.min.y - lo.y;
  }
  return offset;
}

Vec2 ScrollRect::localCursor(Vec2 screen) const {
  RectTransform* v = viewRect();
  return v ? v->worldToLocal(screenToWorld(screen)) : screen;
}

void ScrollRect::setContentPosition(Vec2 p) {
  RectTransform* c = contentRect();
  if (!c) return;
  Vec2 cur = c->anchoredPosition();
  // A locked axis keeps its present value, so a drag along it alone raises no event.
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) {
    c->setAnchoredPosition(p);
    onValueChanged.invoke(normalizedPosition());
  }
}

void ScrollRect::onInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // Pressing stops a gliding list at once, even if no drag follows.
  velocity_ = Vec2(0.f);
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
  RectTransform* c = contentRect();
  if (e.button != PointerButton::Left || !c) return;
  // From where the finger went down, so the content stays under it past the drag threshold.
  pointerStart_ = localCursor(e.pressPosition);
  contentStart_ = c->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
  RectTransform* c = contentRect();
  if (!dragging_ || e.button != PointerButton::Left || !c) return;
  Vec2 delta = localCursor(e.position) - pointerStart_;
  Vec2 pos = contentStart_ + delta;
  // calculateOffset measures from where the content is now, so it gets the difference from the
  // current position, not from the drag's start.
  Vec2 offset = calculateOffset(pos - c->anchoredPosition());
  pos += offset;
  if (movementType == MovementType::Elastic) {
    Rect view = viewBounds();
    auto rubber = [](float over, float size) {
      // Lets the content pass the edge with growing resistance, never by a full view size. Being
      // 100 over in a view of 200 shows about 43.
      return (1.f - 1.f / (std::abs(over) * 0.55f / size + 1.f)) * size * (over < 0 ? -1.f : 1.f);
    };
    if (offset.x != 0.f && view.size.x > 0.f) pos.x -= rubber(offset.x, view.size.x);
    if (offset.y != 0.f && view.size.y > 0.f) pos.y -= rubber(offset.y, view.size.y);
  }
  setContentPosition(pos);
}

void ScrollRect::onEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  dragging_ = false;
}

void ScrollRect::lateUpdate() {
  RectTransform* c = contentRect();
  if (!c) return;
  // Unscaled time keeps scrolling alive while game time is paused.
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0.f) return;
  Vec2 offset = calculateOffset(Vec2(0.f));
  Vec2 pos = c->anchoredPosition();
  if (!dragging_ && (offset != Vec2(0.f) || velocity_ != Vec2(0.f))) {
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0.f) {
        float speed = velocity_[axis];
        pos[axis] = smoothDamp(pos[axis], pos[axis] + offset[axis], speed, elasticity, dt);
        if (std::abs(speed) < 1.f) speed = 0.f;
        velocity_[axis] = speed;
      } else if (inertia) {
        // The rate is the share of speed left after one second at any frame rate: 1000 falls to
        // 135 with 0.135.
        velocity_[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[axis]) < 1.f) velocity_[axis] = 0.f;
        pos[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0.f;
      }
    }
    if (movementType == MovementType::Clamped) pos += calculateOffset(pos - c->anchoredPosition());
    setContentPosition(pos);
  }
  if (dragging_ && inertia) {
    Vec2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
    // Blends over several frames so that one jerky frame does not decide the throw. At dt 0.02 the
    // new speed weighs 0.2; from 0.1 up it replaces the old one.
    velocity_ = glm::mix(velocity_, newVelocity, std::min(1.f, dt * 10.f));
  }
  // Also kept up to date outside a drag, so the first dragged frame measures one frame's movement.
  prevPosition_ = c->anchoredPosition();
}

}  // namespace engine::ui
