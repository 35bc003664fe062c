/*
 * Tracks how the user interacts with a control, tints its graphic to match and moves the selection
 * between controls. Pointer and selection events set flags, currentSelectionState ranks them, and
 * evaluateAndTransition starts a fade when the result differs from the state last shown. Enabled
 * controls register in a shared list, which directional navigation searches from the edge of the
 * current control; navigation scopes can veto a target. Button adds clicking and submitting, with
 * a short pressed tint for submit.
 */
#include "engine/ui/selectable.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"

namespace engine::ui {
namespace {
// Never destroyed: selectables and scopes may go in static destructors that run after these would.
std::vector<Selectable*>& selectables() {
  // The pointers do not own anything: onEnable adds a control and onDisable takes it out.
  static auto* l = new std::vector<Selectable*>;
  return *l;
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() { return selectables(); }

namespace {
// Ids start at 1 and are not reused, so an old id cannot remove a newer scope. Shared pointers
// keep a scope alive while it runs, even if it removes itself.
struct Scopes {
  int next = 1;
  std::vector<std::pair<int, std::shared_ptr<Selectable::NavigationScope>>> list;
};
Scopes& scopes() {
  static auto* s = new Scopes;
  return *s;
}
}  // namespace

int Selectable::addNavigationScope(NavigationScope scope) {
  int id = scopes().next++;
  scopes().list.emplace_back(id, std::make_shared<NavigationScope>(std::move(scope)));
  return id;
}

void Selectable::removeNavigationScope(int id) {
  std::erase_if(scopes().list, [id](const auto& e) { return e.first == id; });
}

bool Selectable::canNavigateTo(const Selectable& to) const {
  // A copy: a scope may add or remove scopes.
  auto list = scopes().list;
  // One refusal is enough; with no scopes, any target is allowed.
  for (auto& [id, scope] : list)
    if (!(*scope)(*this, to)) return false;
  return true;
}

void Selectable::setInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // A control that is switched off gives up the selection, but one selected elsewhere is left
  // alone.
  if (!on) {
    auto* es = EventSystem::current();
    if (es && attached() && es->currentSelectedGameObject() == &object()) es->setSelectedGameObject(nullptr);
  }
  if (attached()) evaluateAndTransition();
}

bool Selectable::isInteractable() const { return interactable_ && groupStateOf(object()).interactable; }

// The order of the tests is the priority. After a click the control is both selected and under the
// pointer, and shows as Selected; a disabled one ignores the other flags.
SelectionState Selectable::currentSelectionState() const {
  if (!isInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return getComponent<Graphic>();
}

void Selectable::doStateTransition(SelectionState state, bool instant) {
  if (transition != Transition::ColorTint) return;
  Graphic* g = graphic();
  if (!g) return;
  Color c;
  switch (state) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  float m = colors.colorMultiplier;
  // The multiplier scales alpha as well, so 0.5 also halves the opacity.
  g->crossFadeColor({c.r * m, c.g * m, c.b * m, c.a * m}, instant ? 0.f : colors.fadeDuration, true);
}

void Selectable::evaluateAndTransition(bool instant) {
  SelectionState s = currentSelectionState();
  // update calls this again and again; without the check the fade would keep restarting.
  if (shownValid_ && s == shown_) return;
  shown_ = s;
  shownValid_ = true;
  doStateTransition(s, instant);
}

void Selectable::select() {
  auto* es = EventSystem::current();
  // A call made while a selection change is in progress is dropped, not queued.
  if (!es || es->alreadySelecting()) return;
  es->setSelectedGameObject(&object());
}

Vec3 Selectable::pointOnRectEdge(const RectTransform* rect, Vec2 dir) {
  if (!rect) return Vec3(0.f);
  // Scales the larger component to 1, which puts the point on the border. In a 200x100 rect
  // centred on 0, (0.6, 0.8) becomes (0.75, 1) and gives (75, 50). A near-zero direction is left
  // as it is and stays near the centre.
  if (glm::dot(dir, dir) >= 1e-5f * 1e-5f) dir /= std::max(std::abs(dir.x), std::abs(dir.y));
  const Rect& r = rect->rect();
  Vec2 p = r.center() + Vec2(dir.x * 0.5f * r.width(), dir.y * 0.5f * r.height());
  return {p.x, p.y, 0.f};
}

// Returns the index of the best candidate, or -1. Dividing by the squared distance favours targets
// that are close and well aligned. Going up from the origin, (0, 100) scores 0.01, while (30, 50)
// scores 50/3400, about 0.015, and wins. Ties go to the earlier candidate.
int findBestInDirection(const std::vector<Vec3>& candidates, Vec3 start, Vec3 dir, bool wrap) {
  float best = -std::numeric_limits<float>::infinity(), far = best;
  int bestIndex = -1, farIndex = -1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    Vec3 v = candidates[i] - start;
    float d = glm::dot(dir, v);
    float sq = glm::dot(v, v);
    if (wrap && d < 0) {
      // Behind the start the score grows with distance, so wrapping lands on the far end of a row
      // or column.
      float score = -d * sq;
      if (score > far) {
        far = score;
        farIndex = static_cast<int>(i);
      }
      continue;
    }
    // Also drops a candidate exactly at the start, whose squared distance of 0 would be divided by
    // below.
    if (d <= 0) continue;
    float score = d / sq;
    if (score > best) {
      best = score;
      bestIndex = static_cast<int>(i);
    }
  }
  if (wrap && bestIndex < 0) return farIndex;
  return bestIndex;
}

Selectable* Selectable::findSelectable(Vec3 dir) {
  dir = math::normalize(dir);
  // The edge point is found in the control's own space, so the world direction is turned back by
  // its rotation first.
  Vec3 localDir = glm::inverse(transform().rotation()) * dir;
  RectTransform* rt = rectOf(object());
  Vec3 start = transform().transformPoint(pointOnRectEdge(rt, Vec2(localDir)));
  // Wrapping needs a single axis; in the other modes the flag has no effect.
  bool wrap = navigation.wrapAround &&
              (navigation.mode == NavigationMode::Vertical || navigation.mode == NavigationMode::Horizontal);
  std::vector<Vec3> positions;
  std::vector<Selectable*> sels;
  // The two lists grow together, so the winning position's index also finds its control.
  for (Selectable* s : selectables()) {
    if (s == this || !s->isInteractable() || s->navigation.mode == NavigationMode::None || !canNavigateTo(*s))
      continue;
    RectTransform* r = rectOf(s->object());
    Vec3 center = r ? Vec3(r->rect().center(), 0.f) : Vec3(0.f);
    positions.push_back(s->transform().transformPoint(center));
    sels.push_back(s);
  }
  int i = findBestInDirection(positions, start, dir, wrap);
  return i < 0 ? nullptr : sels[static_cast<size_t>(i)];
}

Selectable* Selectable::findSelectableOnUp() {
  // Explicit mode never searches: an empty slot means no move. Otherwise "up" follows the
  // control's own rotation.
  if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnUp.get();
  if (navigation.hasVertical()) return findSelectable(transform().rotation() * Vec3(0, 1, 0));
  return nullptr;
}
Selectable* Selectable::findSelectableOnDown() {
  if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnDown.get();
  if (navigation.hasVertical()) return findSelectable(transform().rotation() * Vec3(0, -1, 0));
  return nullptr;
}
Selectable* Selectable::findSelectableOnLeft() {
  if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnLeft.get();
  if (navigation.hasHorizontal()) return findSelectable(transform().rotation() * Vec3(-1, 0, 0));
  return nullptr;
}
Selectable* Selectable::findSelectableOnRight() {
  if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnRight.get();
  if (navigation.hasHorizontal()) return findSelectable(transform().rotation() * Vec3(1, 0, 0));
  return nullptr;
}

void Selectable::navigate(AxisEventData& e, Selectable* target) {
  // Explicit targets have not passed the search's filters, so activity and scopes are checked
  // here. A refused target ends the move without trying another.
  if (target && target->isActiveAndEnabled() && e.eventSystem && canNavigateTo(*target))
    e.eventSystem->setSelectedGameObject(&target->object());
}

void Selectable::onMove(AxisEventData& e) {
  switch (e.moveDir) {
    case MoveDirection::Up: navigate(e, findSelectableOnUp()); break;
    case MoveDirection::Down: navigate(e, findSelectableOnDown()); break;
    case MoveDirection::Left: navigate(e, findSelectableOnLeft()); break;
    case MoveDirection::Right: navigate(e, findSelectableOnRight()); break;
    case MoveDirection::None: break;
  }
}

void Selectable::onPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // Selecting comes before the pressed flag, so selection handlers run while the control does not
  // yet count as pressed.
  if (isInteractable() && navigation.mode != NavigationMode::None && e.eventSystem)
    e.eventSystem->setSelectedGameObject(&object());
  pointerDown_ = true;
  evaluateAndTransition();
}
void Selectable::onPointerUp(PointerEventData& e) {
  // Releasing another button must not end a left press.
  if (e.button != PointerButton::Left) return;
  pointerDown_ = false;
  evaluateAndTransition();
}
void Selectable::onPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  evaluateAndTransition();
}
void Selectable::onPointerExit(PointerEventData&) {
  pointerInside_ = false;
  evaluateAndTransition();
}
void Selectable::onSelect(BaseEventData&) {
  hasSelection_ = true;
  evaluateAndTransition();
}
void Selectable::onDeselect(BaseEventData&) {
  hasSelection_ = false;
  evaluateAndTransition();
}

void Selectable::awake() {
  if (targetGraphicRead) targetGraphic = targetGraphicRead;
  targetGraphicRead = nullptr;
  // Same order as explicitRead is filled by the file reader: up, down, left, right.
  WeakRef<Selectable>* slots[] = {&navigation.selectOnUp, &navigation.selectOnDown, &navigation.selectOnLeft,
                                  &navigation.selectOnRight};
  for (int i = 0; i < 4; ++i)
    if (explicitRead[i]) {
      *slots[i] = explicitRead[i];
      explicitRead[i] = nullptr;
    }
}

void Selectable::onEnable() {
  selectables().push_back(this);
  auto* es = EventSystem::current();
  // The object may have been selected while this control was disabled, so the flag is taken from
  // the event system again.
  hasSelection_ = es && es->currentSelectedGameObject() == &object();
  // Forces the first tint, applied at once without a fade.
  shownValid_ = false;
  evaluateAndTransition(true);
}

void Selectable::onDisable() {
  auto& l = selectables();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  pointerInside_ = pointerDown_ = hasSelection_ = false;
  shownValid_ = false;
  // Called directly because the graphic should return to its normal colour, whatever state the
  // flags and groups would give.
  doStateTransition(SelectionState::Normal, true);
}

// Canvas groups and parents can change interactability without telling us.
void Selectable::update() { evaluateAndTransition(); }

void Selectable::onCloned(const CloneMap& map) {
  targetGraphic = map.map(targetGraphic.get());
  navigation.selectOnUp = map.map(navigation.selectOnUp.get());
  navigation.selectOnDown = map.map(navigation.selectOnDown.get());
  navigation.selectOnLeft = map.map(navigation.selectOnLeft.get());
  navigation.selectOnRight = map.map(navigation.selectOnRight.get());
}

void Button::awake() {
  // The base version must be called explicitly, or the target graphic and explicit neighbours from
  // the file would stay unbound.
  Selectable::awake();
  onClick.bind();
}

void Button::press() {
  // Clicks, submits and the "press" operation pass through this check, so a disabled button does
  // not fire.
  if (!isActiveAndEnabled() || !isInteractable()) return;
  onClick.invoke();
}

void Button::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  press();
}

void Button::onSubmit(BaseEventData&) {
  press();
  // Checked again because a click handler may have disabled the button.
  if (!isActiveAndEnabled() || !isInteractable()) return;
  // Drawn without recording it as the shown state, which is why update has to restore the tint
  // itself.
  doStateTransition(SelectionState::Pressed, false);
  submitFadeUntil_ = Time::unscaledTime() + colors.fadeDuration;
}

void Button::update() {
  if (submitFadeUntil_ >= 0) {
    // Holds back the normal evaluation while the pressed tint fades in. A submit at 10.0 with a
    // fade of 0.1 lasts until 10.1; -1 means none is running.
    if (Time::unscaledTime() < submitFadeUntil_) return;
    submitFadeUntil_ = -1;
    // Goes around evaluateAndTransition, which would skip a state equal to the last recorded one
    // and leave the button looking pressed.
    doStateTransition(currentSelectionState(), false);
  }
  Selectable::update();
}

void Button::onCloned(const CloneMap& map) {
  Selectable::onCloned(map);
  onClick.remap(map);
}

}  // namespace engine::ui
