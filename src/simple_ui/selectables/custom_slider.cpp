/*
 * Keeps a value within a range and shows it through the anchors of a fill and a handle rect.
 * Navigation moves and range changes go through Set, which clamps, stores, redraws and then
 * notifies; drags are first converted to a normalised value. Drawing relies on pointers that
 * UpdateCachedReferences derives from m_FillRect and m_HandleRect, and the rect setters and
 * onEnable rebuild that cache before redrawing.
 */
#include "simple_ui/selectables/custom_slider.hpp"

#include <algorithm>
#include <cmath>

namespace simple_ui::selectables {

using namespace engine;
using namespace engine::ui;

namespace {
// The tolerance is a millionth of the larger magnitude, 0.001 at 1000, with a tiny floor so that
// two zeros compare equal.
bool approximately(float a, float b) {
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.17549435e-38f * 8.f);
}
Vec2 localPoint(const RectTransform& rect, Vec2 screen) { return rect.worldToLocal(screenToWorld(screen)); }

// Mirrors a layout on one axis. The slider itself keeps its place (only its pivot flips); every
// descendant is mirrored inside its parent.
void flipOnAxis(RectTransform& rt, int axis, bool keepPositioning) {
  for (Transform* c : rt.children())
    if (auto* child = ui::rectOf(c)) flipOnAxis(*child, axis, false);
  Vec2 pivot = rt.pivot();
  pivot[axis] = 1.f - pivot[axis];
  rt.setPivot(pivot);
  if (keepPositioning) return;
  // Read before the anchors change and written back after them, so the mirrored position stands
  // whatever setAnchors does to it.
  Vec2 pos = rt.anchoredPosition();
  pos[axis] = -pos[axis];
  Vec2 amin = rt.anchorMin(), amax = rt.anchorMax();
  // Saved because amin is overwritten before amax needs it; anchors 0.2 to 0.5 become 0.5 to 0.8.
  float lo = amin[axis];
  amin[axis] = 1.f - amax[axis];
  amax[axis] = 1.f - lo;
  rt.setAnchors(amin, amax);
  rt.setAnchoredPosition(pos);
}

Vec2 swapped(Vec2 v) { return {v.y, v.x}; }

// Swaps a layout's axes. The slider itself keeps its place (pivot and size swap); every descendant
// is transposed inside its parent.
void flipAxes(RectTransform& rt, bool keepPositioning) {
  for (Transform* c : rt.children())
    if (auto* child = ui::rectOf(c)) flipAxes(*child, false);
  rt.setPivot(swapped(rt.pivot()));
  rt.setSizeDelta(swapped(rt.sizeDelta()));
  if (keepPositioning) return;
  Vec2 pos = swapped(rt.anchoredPosition());
  rt.setAnchors(swapped(rt.anchorMin()), swapped(rt.anchorMax()));
  rt.setAnchoredPosition(pos);
}
}  // namespace

// Null for a reference that is unset or whose object is gone, which UpdateVisuals uses as its test
// before touching cached pointers.
RectTransform* CustomSlider::rectOf(const WeakRef<Object>& o) { return o ? ui::rectOf(*o.get()) : nullptr; }

Axis CustomSlider::axis() const {
  return m_Direction == DirectionSlider::LeftToRight || m_Direction == DirectionSlider::RightToLeft ? Axis::Horizontal
                                                                                                     : Axis::Vertical;
}

bool CustomSlider::reverseValue() const {
  return m_Direction == DirectionSlider::RightToLeft || m_Direction == DirectionSlider::TopToBottom;
}

// A range of 0 to 50 steps by 5. With whole numbers a tenth of a small range would round back to
// the same value, so the step is 1.
float CustomSlider::stepSize() const { return m_WholeNumbers ? 1.f : (m_MaxValue - m_MinValue) * 0.1f; }

float CustomSlider::value() const { return m_WholeNumbers ? std::nearbyint(m_Value) : m_Value; }

float CustomSlider::normalizedValue() const {
  // An empty range would divide by zero, so it reads as 0. Otherwise 15 in a range of 10 to 30
  // gives 5 / 20 = 0.25.
  if (approximately(m_MinValue, m_MaxValue)) return 0.f;
  return std::clamp((value() - m_MinValue) / (m_MaxValue - m_MinValue), 0.f, 1.f);
}

void CustomSlider::setNormalizedValue(float v) {
  v = std::clamp(v, 0.f, 1.f);
  setValue(m_MinValue + (m_MaxValue - m_MinValue) * v);
}

void CustomSlider::setMinValue(float v) {
  if (m_MinValue == v) return;
  m_MinValue = v;
  // Set redraws only if the value changes, yet a new range moves the handle even when it does not,
  // hence the redraw below. Value 5 in 0 to 10 sits at 0.5; with a minimum of -10 it sits at 0.75.
  // setMaxValue does the same.
  Set(m_Value, true);
  UpdateVisuals();
}

void CustomSlider::setMaxValue(float v) {
  if (m_MaxValue == v) return;
  m_MaxValue = v;
  Set(m_Value, true);
  UpdateVisuals();
}

void CustomSlider::setWholeNumbers(bool on) {
  if (m_WholeNumbers == on) return;
  m_WholeNumbers = on;
  Set(m_Value, true);
  UpdateVisuals();
}

void CustomSlider::setFillRect(Object* o) {
  m_FillRect = o;
  // Must precede the redraw, which would otherwise move the previously cached rect.
  UpdateCachedReferences();
  UpdateVisuals();
}

void CustomSlider::setHandleRect(Object* o) {
  m_HandleRect = o;
  UpdateCachedReferences();
  UpdateVisuals();
}

float CustomSlider::ClampValue(float input) const {
  // Not std::clamp: min may pass max for a moment while both are being set (min first, then max).
  float v = input < m_MinValue ? m_MinValue : (input > m_MaxValue ? m_MaxValue : input);
  return m_WholeNumbers ? std::nearbyint(v) : v;  // halves to even
}

void CustomSlider::Set(float input, bool sendCallback) {
  float v = ClampValue(input);
  // Compares the clamped value, so pushing past an end raises nothing: at a maximum of 10, input
  // 11 clamps to 10 and stops here.
  if (m_Value == v) return;
  m_Value = v;
  UpdateVisuals();
  // Last, so listeners find the value stored and the rects already moved.
  if (sendCallback) m_OnValueChanged.invoke(v);
}

void CustomSlider::UpdateCachedReferences() {
  m_FillTransform = rectOf(m_FillRect);
  m_FillImage = m_FillTransform ? m_FillTransform->object().getComponent<Image>() : nullptr;
  // A fill without a parent rect has no container, and UpdateVisuals then leaves it alone; the
  // handle follows the same rule.
  m_FillContainerRect = m_FillTransform ? m_FillTransform->parentRect() : nullptr;
  m_HandleTransform = rectOf(m_HandleRect);
  m_HandleContainerRect = m_HandleTransform ? m_HandleTransform->parentRect() : nullptr;
}

void CustomSlider::UpdateVisuals() {
  // References whose objects are gone are dropped before use.
  if (!rectOf(m_FillRect)) {
    m_FillTransform = m_FillContainerRect = nullptr;
    m_FillImage = nullptr;
  }
  if (!rectOf(m_HandleRect)) m_HandleTransform = m_HandleContainerRect = nullptr;
  const int a = static_cast<int>(axis());
  const float nv = normalizedValue();
  if (m_FillContainerRect && m_FillTransform) {
    Vec2 amin(0.f), amax(1.f);
    if (m_FillImage && m_FillImage->filled()) {
      // The anchors stay at 0 to 1, so the image spans its container and only the fill amount
      // shows the value.
      m_FillImage->setFillAmount(nv);
    } else if (reverseValue()) {
      // A reversed fill grows from the far end: at 0.3 it spans 0.7 to 1.
      amin[a] = 1.f - nv;
    } else {
      amax[a] = nv;
    }
    m_FillTransform->setAnchors(amin, amax);
  }
  if (m_HandleContainerRect && m_HandleTransform) {
    Vec2 amin(0.f), amax(1.f);
    // Equal anchors pin the handle to one point along the slider, while across it the anchors
    // still stretch from 0 to 1.
    amin[a] = amax[a] = reverseValue() ? 1.f - nv : nv;
    m_HandleTransform->setAnchors(amin, amax);
  }
}

void CustomSlider::UpdateDrag(const PointerEventData& e) {
  // The fill's container serves sliders that have no handle.
  RectTransform* clickRect = m_HandleContainerRect ? m_HandleContainerRect : m_FillContainerRect;
  const int a = static_cast<int>(axis());
  if (!clickRect || clickRect->rect().size[a] <= 0.f) return;
  Vec2 local = localPoint(*clickRect, e.position) - clickRect->rect().min;
  // On a rect 200 long, a pointer 60 from the min edge with an offset of 10 gives 50 / 200 = 0.25,
  // or 0.75 once reversed.
  float v = std::clamp((local - m_Offset)[a] / clickRect->rect().size[a], 0.f, 1.f);
  setNormalizedValue(reverseValue() ? 1.f - v : v);
}

bool CustomSlider::MayDrag(const PointerEventData& e) const {
  return isActiveAndEnabled() && isInteractable() && e.button == PointerButton::Left;
}

void CustomSlider::onPointerDown(PointerEventData& e) {
  if (!MayDrag(e)) return;
  CustomSelectable::onPointerDown(e);
  m_Offset = Vec2(0.f);
  if (m_HandleTransform && m_HandleTransform->containsWorldPoint(screenToWorld(e.position))) {
    // Grabbing the handle only records where it was hit, and UpdateDrag subtracts that, so the
    // handle does not jump to the pointer. A press elsewhere moves the value at once.
    m_Offset = localPoint(*m_HandleTransform, e.position);
  } else {
    UpdateDrag(e);
  }
}

void CustomSlider::onDrag(PointerEventData& e) {
  if (!MayDrag(e)) return;
  UpdateDrag(e);
}

// Lets a drag begin with the first movement instead of after the usual threshold distance.
void CustomSlider::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void CustomSlider::onMove(AxisEventData& e) {
  if (!isActiveAndEnabled() || !isInteractable()) {
    CustomSelectable::onMove(e);
    return;
  }
  const bool horizontal = axis() == Axis::Horizontal;
  const float step = stepSize();
  switch (e.moveDir) {
    case MoveDirection::Left:
      // The value steps only when no control lies that way; otherwise the move navigates. Reversal
      // flips the sign so the handle follows the key: on a right-to-left slider at 3 with step 1,
      // Left gives 4. A step bypasses the base onMove, so OnCallNavigation is not raised for it.
      if (horizontal && !findSelectableOnLeft())
        Set(reverseValue() ? value() + step : value() - step, true);
      else
        CustomSelectable::onMove(e);
      break;
    case MoveDirection::Right:
      if (horizontal && !findSelectableOnRight())
        Set(reverseValue() ? value() - step : value() + step, true);
      else
        CustomSelectable::onMove(e);
      break;
    case MoveDirection::Up:
      if (!horizontal && !findSelectableOnUp())
        Set(reverseValue() ? value() - step : value() + step, true);
      else
        CustomSelectable::onMove(e);
      break;
    case MoveDirection::Down:
      if (!horizontal && !findSelectableOnDown())
        Set(reverseValue() ? value() + step : value() - step, true);
      else
        CustomSelectable::onMove(e);
      break;
    case MoveDirection::None: break;
  }
}

Selectable* CustomSlider::findSelectableOnLeft() {
  // In automatic mode the slider's own axis belongs to its value, and null is what makes onMove
  // step. This comes before the base search, so it also overrides directions forced by
  // automaticNavigationDirection.
  if (navigation.mode == NavigationMode::Automatic && axis() == Axis::Horizontal) return nullptr;
  return CustomSelectable::findSelectableOnLeft();
}
Selectable* CustomSlider::findSelectableOnRight() {
  if (navigation.mode == NavigationMode::Automatic && axis() == Axis::Horizontal) return nullptr;
  return CustomSelectable::findSelectableOnRight();
}
Selectable* CustomSlider::findSelectableOnUp() {
  if (navigation.mode == NavigationMode::Automatic && axis() == Axis::Vertical) return nullptr;
  return CustomSelectable::findSelectableOnUp();
}
Selectable* CustomSlider::findSelectableOnDown() {
  if (navigation.mode == NavigationMode::Automatic && axis() == Axis::Vertical) return nullptr;
  return CustomSelectable::findSelectableOnDown();
}

void CustomSlider::SetDirection(DirectionSlider direction, bool includeRectLayouts) {
  // Captured before m_Direction changes, since axis() and reverseValue() are both derived from it.
  Axis oldAxis = axis();
  bool oldReverse = reverseValue();
  m_Direction = direction;
  if (includeRectLayouts) {
    if (auto* rt = ui::rectOf(object())) {
      // The axes are swapped first because the mirroring uses the new axis. Going from LeftToRight
      // to TopToBottom does both: transpose, then mirror vertically.
      if (axis() != oldAxis) flipAxes(*rt, true);
      if (reverseValue() != oldReverse) flipOnAxis(*rt, static_cast<int>(axis()), true);
    }
  }
  UpdateVisuals();
}

void CustomSlider::awake() {
  CustomSelectable::awake();
  // Copied only when set, so a rect assigned from code before awake is not replaced by null.
  if (fillRectRead) m_FillRect = fillRectRead;
  if (handleRectRead) m_HandleRect = handleRectRead;
  fillRectRead = handleRectRead = nullptr;
  m_OnValueChanged.bind();
}

void CustomSlider::onEnable() {
  CustomSelectable::onEnable();
  UpdateCachedReferences();
  // Assigned directly instead of through Set, so enabling corrects an out-of-range value without
  // notifying listeners.
  m_Value = ClampValue(m_Value);
  UpdateVisuals();
}

void CustomSlider::onCloned(const CloneMap& map) {
  CustomSelectable::onCloned(map);
  // Translated through the map so that a copied slider moves its own rects, not those of its
  // source; onEnable derives the cached pointers from these.
  m_FillRect = map.map(m_FillRect.get());
  m_HandleRect = map.map(m_HandleRect.get());
  m_OnValueChanged.remap(map);
}

}  // namespace simple_ui::selectables
