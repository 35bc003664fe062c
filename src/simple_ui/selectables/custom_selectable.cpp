/*
 * Adds navigation search and extra events to the engine's selectable. Each findSelectableOn method
 * hands its direction to FindInDirection, which answers with an explicit link, null or the result
 * of FindSelectable's geometric search. The overridden handlers combine the base behaviour with
 * this control's own events, while the two static events carry navigation and selection from every
 * instance to process-wide listeners.
 */
#include "simple_ui/selectables/custom_selectable.hpp"

#include <cmath>
#include <limits>

#include "engine/ui/event_system.hpp"

namespace simple_ui::selectables {

using namespace engine;
using namespace engine::ui;

// Both never destroyed: mappers of a level kept to exit unsubscribe after static destructors ran.
Event<>& CustomSelectable::OnCallNavigation() {
  static auto* e = new Event<>();
  return *e;
}

Event<CustomSelectable*>& CustomSelectable::OnChangeSelect() {
  static auto* e = new Event<CustomSelectable*>();
  return *e;
}

void CustomSelectable::awake() {
  Selectable::awake();
  // onCloned lists the same six events; one added here needs adding there too, or copies would
  // skip its remapping.
  for (SimpleEvent* e : {&m_OnEnable, &m_OnDisable, &m_OnSelect, &m_OnDeselect, &m_OnEnter, &m_OnExit}) e->bind();
}

void CustomSelectable::onCloned(const CloneMap& map) {
  Selectable::onCloned(map);
  for (SimpleEvent* e : {&m_OnEnable, &m_OnDisable, &m_OnSelect, &m_OnDeselect, &m_OnEnter, &m_OnExit}) e->remap(map);
}

void CustomSelectable::onMove(AxisEventData& e) {
  // Raised ahead of the base call, and so whether or not the move finds a target.
  OnCallNavigation().invoke();
  Selectable::onMove(e);
}

void CustomSelectable::onPointerEnter(PointerEventData& e) {
  // Hovering either selects or runs the base enter handler, never both; m_OnEnter follows in both
  // cases.
  if (pointerEnterSelecting && isInteractable() && isActiveAndEnabled())
    select();
  else
    Selectable::onPointerEnter(e);
  m_OnEnter.invoke();
}

void CustomSelectable::onPointerExit(PointerEventData& e) {
  Selectable::onPointerExit(e);
  m_OnExit.invoke();
}

void CustomSelectable::onSelect(BaseEventData& e) {
  // A refused selection skips the base handler as well as both events.
  if (!interactable()) return;
  Selectable::onSelect(e);
  m_OnSelect.invoke();
  OnChangeSelect().invoke(this);
}

void CustomSelectable::onDeselect(BaseEventData& e) {
  Selectable::onDeselect(e);
  m_OnDeselect.invoke();
}

void CustomSelectable::doStateTransition(SelectionState state, bool instant) {
  Selectable::doStateTransition(state, instant);
  if (state == SelectionState::Disabled) {
    // Repeats are not filtered: each disabled transition raises onDisable, whereas the flag holds
    // onEnable to one per disabled spell.
    _cacheInteracted = false;
    m_OnDisable.invoke();
  } else if (state == SelectionState::Normal && !_cacheInteracted) {
    _cacheInteracted = true;
    m_OnEnable.invoke();
  }
}

// A flag set in automaticNavigationDirection goes straight to the geometric search, ahead of any
// explicit link. Without it a usable explicit link wins, and otherwise the mode must include the
// axis. In Horizontal mode with no flags, Up has axisIncluded false and gives null; setting the Up
// flag makes the same call search.
Selectable* CustomSelectable::FindInDirection(Direction flag, Selectable* explicitTarget, bool axisIncluded, Vec3 unit) {
  if (!HasFlag(automaticNavigationDirection, flag)) {
    if (navigation.mode == NavigationMode::Explicit && explicitTarget && explicitTarget->isInteractable() &&
        canNavigateTo(*explicitTarget))
      return explicitTarget;
    if (!axisIncluded) return nullptr;
  }
  // The unit vector is local, so up means the control's own up even when it is rotated.
  return FindSelectable(transform().rotation() * unit);
}

namespace {
// Bit 1 horizontal, bit 2 vertical; explicit (4) has neither.
bool modeHas(NavigationMode mode, int bit) { return (static_cast<int>(mode) & bit) != 0; }
}  // namespace

Selectable* CustomSelectable::findSelectableOnUp() {
  return FindInDirection(Direction::Up, navigation.selectOnUp.get(), modeHas(navigation.mode, 2), Vec3(0, 1, 0));
}
Selectable* CustomSelectable::findSelectableOnDown() {
  return FindInDirection(Direction::Down, navigation.selectOnDown.get(), modeHas(navigation.mode, 2), Vec3(0, -1, 0));
}
Selectable* CustomSelectable::findSelectableOnLeft() {
  return FindInDirection(Direction::Left, navigation.selectOnLeft.get(), modeHas(navigation.mode, 1), Vec3(-1, 0, 0));
}
Selectable* CustomSelectable::findSelectableOnRight() {
  return FindInDirection(Direction::Right, navigation.selectOnRight.get(), modeHas(navigation.mode, 1), Vec3(1, 0, 0));
}

Vec3 CustomSelectable::GetPointOnRectEdge(const RectTransform* rect, Vec2 dir) {
  if (!rect) return Vec3(0.f);
  // Dividing by the larger component pushes the point out to the edge: (3, 4) becomes (0.75, 1), a
  // point on the top edge. A zero direction skips the division and yields the centre.
  if (glm::dot(dir, dir) >= 9.9999994e-11f) dir /= std::max(std::abs(dir.x), std::abs(dir.y));
  const Rect& r = rect->rect();
  Vec2 p = r.center() + Vec2(dir.x * 0.5f * r.width(), dir.y * 0.5f * r.height());
  return {p.x, p.y, 0.f};
}

Vec3 CustomSelectable::WorldPosition(const Selectable& s) {
  RectTransform* r = rectOf(s.object());
  Vec3 local = r ? Vec3(r->rect().center(), 0.f) : Vec3(0.f);
  return s.transform().transformPoint(local);
}

Selectable* CustomSelectable::FindSelectable(Vec3 dir) {
  dir = math::normalize(dir);
  Vec3 localDir = glm::inverse(transform().rotation()) * dir;
  // Measured from the edge facing dir, so a candidate whose centre falls short of that edge counts
  // as behind.
  Vec3 start = transform().transformPoint(GetPointOnRectEdge(rectOf(object()), Vec2(localDir)));
  const bool wrap = navigation.wrapAround &&
                    (navigation.mode == NavigationMode::Horizontal || navigation.mode == NavigationMode::Vertical);
  float bestScore = -std::numeric_limits<float>::infinity(), farScore = bestScore;
  Selectable *best = nullptr, *far = nullptr;
  for (Selectable* s : Selectable::allSelectables()) {
    if (s == this || !s->isInteractable() || s->navigation.mode == NavigationMode::None || !canNavigateTo(*s))
      continue;
    Vec3 v = WorldPosition(*s) - start;
    float d = glm::dot(dir, v);
    float sq = glm::dot(v, v);
    if (wrap && d < 0) {
      // Grows with distance, so the furthest one behind wins: d = -2 with sq = 4 scores 8, d = -5
      // with sq = 25 scores 125. The winner is used only if nothing lies ahead.
      float score = -d * sq;
      if (score > farScore) {
        farScore = score;
        far = s;
      }
      continue;
    }
    // Past this check v cannot be zero, which keeps the division by sq defined.
    if (d <= 0) continue;
    // Favours near and well-aligned controls: 2 straight ahead scores 2 / 4 = 0.5, while 2 ahead
    // and 2 aside scores 2 / 8 = 0.25. Equal scores keep the earlier control.
    float score = d / sq;
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  if (wrap && !best) return far;
  return best;
}

Selectable* CustomSelectable::FindSelectableClosest() {
  Vec3 from = WorldPosition(*this);
  float bestDistance = std::numeric_limits<float>::max();
  Selectable* best = nullptr;
  for (Selectable* s : Selectable::allSelectables()) {
    // The same filter as in FindSelectable; a change to what counts as reachable belongs in both.
    if (s == this || !s->isInteractable() || s->navigation.mode == NavigationMode::None || !canNavigateTo(*s))
      continue;
    float distance = glm::length(WorldPosition(*s) - from);
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = s;
    }
  }
  return best;
}

}  // namespace simple_ui::selectables
