/*
 * Turns pointer positions, presses and key presses into handler calls on UI objects.
 * InputModule::process() runs in the loop's input phase and passes each pointer to
 * processPointer(), which ray casts, then runs press(), release(), enterExit() and drag() on that
 * pointer's stored data. The order matters: the hit must be known before a press, and a press must
 * set its targets before a release or drag can use them. Move, submit and cancel skip the ray cast
 * and go to the selected object. Enabled systems sit in one shared list whose last entry is the
 * current one.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/raycaster.hpp"
#include "engine/ui/ui_tree.hpp"

namespace engine::ui {
namespace {
std::vector<EventSystem*>& systems() {
  static auto* l = new std::vector<EventSystem*>();  // never destroyed: see selectable.cpp
  return *l;
}
Object* parentOf(Object* o) {
  Transform* p = o ? o->transform().parent() : nullptr;
  return p ? &p->object() : nullptr;
}
bool isAncestorOrSelf(Object* a, Object* o) {
  for (Object* cur = o; cur; cur = parentOf(cur))
    if (cur == a) return true;
  return false;
}
}  // namespace

// Disabling the newest system makes the one enabled before it current again.
EventSystem* EventSystem::current() { return systems().empty() ? nullptr : systems().back(); }

void EventSystem::onEnable() { systems().push_back(this); }
void EventSystem::onDisable() {
  // Exits go out while this system is still listed, so handlers that ask for the current system
  // can still find it.
  resetPointers();
  auto& l = systems();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
void EventSystem::start() {
  // The raw pointer from the file is used once and then dropped; from here on only the weak
  // reference is kept. A selection made before start() wins over the first selected object.
  if (firstSelectedRead) firstSelected = firstSelectedRead;
  firstSelectedRead = nullptr;
  if (Object* f = firstSelected.get(); f && !selected_.get()) setSelectedGameObject(f);
}

void EventSystem::setSelectedGameObject(Object* o) {
  // Handlers run inside this call, so an onDeselect or onSelect that selects something else is
  // refused here instead of nesting.
  if (selecting_) {
    log::warning("[EventSystem] Attempting to select '" + (o ? o->name() : std::string("none")) +
                 "' while already selecting an object");
    return;
  }
  if (o == selected_.get()) return;
  selecting_ = true;
  BaseEventData data;
  data.eventSystem = this;
  events::execute<IDeselectHandler>(selected_.get(), [&](IDeselectHandler& h) { h.onDeselect(data); });
  // Switched between the two calls: onDeselect still sees the old object as selected, onSelect
  // already sees the new one.
  selected_ = o;
  events::execute<ISelectHandler>(o, [&](ISelectHandler& h) { h.onSelect(data); });
  selecting_ = false;
}

void EventSystem::raycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
  results.clear();
  const auto& casters = GraphicRaycaster::all();
  // By index: a ray caster may be added while we cast (it is then cast too).
  for (size_t i = 0; i < casters.size(); ++i)
    if (casters[i]->isActiveAndEnabled()) casters[i]->raycast(data, results);
  // Draw indices are unique per graphic; one ray caster's results are sorted already.
  if (!std::is_sorted(results.begin(), results.end(),
                      [](const RaycastResult& a, const RaycastResult& b) { return a.sortIndex > b.sortIndex; }))
    std::sort(results.begin(), results.end(),
              [](const RaycastResult& a, const RaycastResult& b) { return a.sortIndex > b.sortIndex; });
}

// The result points into the map, so it is good only until that pointer is erased, by a finger's
// release or by resetPointers().
const PointerEventData* EventSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

bool EventSystem::isPointerOverGameObject(int id) const {
  auto* d = pointer(id);
  return d && d->pointerEnter.get();
}

void EventSystem::resetPointers() {
  for (auto& [id, d] : pointers_) enterExit(d, nullptr);
  pointers_.clear();
}

void EventSystem::processPointer(int id, Vec2 position, bool pressed, bool released, bool cancelled) {
  // Map entries stay in place when others are added, so this reference survives a handler that
  // feeds in another pointer.
  auto [it, fresh] = pointers_.try_emplace(id);
  PointerEventData& d = it->second;
  d.eventSystem = this;
  d.pointerId = id;
  // Needs the previous position, so it comes before the assignment below. A new pointer has no
  // previous position and starts with no movement.
  d.delta = fresh ? Vec2(0.f) : position - d.position;
  d.position = position;
  d.used = false;

  raycastAll(d, hits_);
  // Copied out of the shared hit buffer before any handler runs, since a nested call would
  // overwrite that buffer. With no hits the object is null, and the code below treats that as
  // pointing at nothing.
  d.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
  d.pointerCurrentRaycast.screenPosition = position;
  Object* current = d.pointerCurrentRaycast.object;

  // One press per hold: a press of a pointer this system still holds (its release went to another
  // system) ends the old press first.
  if (pressed && d.held) release(d, current);
  if (pressed) press(d, current);
  if (released) {
    // release() still sends the up and any end of drag; clearing this flag only holds back the
    // click.
    if (cancelled) d.eligibleForClick = false;
    release(d, current);
    // Fingers leave when lifted; pointer 0 (the mouse) keeps hovering.
    if (id != 0) {
      enterExit(d, nullptr);
      // The pointer data is gone after this line, so nothing below may use it; the return keeps
      // drag() from running.
      pointers_.erase(id);
    } else {
      enterExit(d, current);
    }
    return;
  }
  enterExit(d, current);
  // Runs after the hover update, so drag handlers see the object now under the pointer.
  if (d.held) drag(d);
}

void EventSystem::press(PointerEventData& d, Object* current) {
  d.held = true;
  d.eligibleForClick = true;
  d.delta = Vec2(0.f);
  d.dragging = false;
  // Set before onInitializePotentialDrag runs, so a change made there holds for the whole press.
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;

  // Pressing elsewhere than the selection's object deselects it.
  Object* selectHandler = events::handlerInParents<ISelectHandler>(current);
  // Pressing a child of the selected object finds that same object as handler and keeps the
  // selection. Nothing is selected here: taking the selection is left to the handlers.
  if (selectHandler != selected_.get()) setSelectedGameObject(nullptr);

  enterExit(d, current);
  Object* pressTarget = events::executeHierarchy<IPointerDownHandler>(current, [&](IPointerDownHandler& h) {
    h.onPointerDown(d);
  });
  // An object that handles clicks but not downs still has to be remembered as pressed, or
  // release() could not match it.
  if (!pressTarget) pressTarget = events::handlerInParents<IPointerClickHandler>(current);

  double now = Time::unscaledTime();
  if (pressTarget && pressTarget == d.pointerPress.get() && now - d.clickTime < 0.3)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressTarget;
  d.rawPointerPress = current;
  // Looked up apart from the press target, so the two can differ: a button inside a draggable list
  // takes the press while the list takes the drag.
  Object* dragTarget = events::handlerInParents<IDragHandler>(current);
  d.pointerDrag = dragTarget;
  if (dragTarget)
    events::execute<IInitializePotentialDragHandler>(dragTarget, [&](IInitializePotentialDragHandler& h) {
      h.onInitializePotentialDrag(d);
    });
}

// The up goes to the pressed object wherever the pointer is now. The press fields are cleared only
// after the callbacks, so handlers can still read them.
void EventSystem::release(PointerEventData& d, Object* current) {
  Object* pressed = d.pointerPress.get();
  events::execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.onPointerUp(d); });
  Object* clickHandler = events::handlerInParents<IPointerClickHandler>(current);
  // Pressed on A and released over B gives A its up but no click. An object that took the down
  // without handling clicks gets none either, because the lookup then finds another object or
  // null.
  if (pressed && pressed == clickHandler && d.eligibleForClick)
    events::execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.onPointerClick(d); });
  // A drag target whose pointer never passed the threshold had no begin, so it gets no end.
  if (Object* dragObj = d.pointerDrag.get(); dragObj && d.dragging)
    events::execute<IEndDragHandler>(dragObj, [&](IEndDragHandler& h) { h.onEndDrag(d); });
  d.held = false;
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
}

void EventSystem::drag(PointerEventData& d) {
  Object* dragObj = d.pointerDrag.get();
  if (!dragObj || d.delta == Vec2(0.f)) return;
  if (!d.dragging) {
    // With a threshold of 10, a press at (100, 100) moved to (104, 103) is 5 pixels away and
    // waits; at (110, 100) it is exactly 10 away and the drag begins.
    if (d.useDragThreshold && glm::length(d.position - d.pressPosition) < pixelDragThreshold) return;
    events::execute<IBeginDragHandler>(dragObj, [&](IBeginDragHandler& h) { h.onBeginDrag(d); });
    d.dragging = true;
  }
  // A drag by another object than the pressed one ends the press without a click.
  if (Object* pressed = d.pointerPress.get(); pressed && pressed != dragObj) {
    events::execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.onPointerUp(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  // Read again because the begin and up handlers above may have destroyed the target or cleared
  // it.
  if ((dragObj = d.pointerDrag.get()))
    events::execute<IDragHandler>(dragObj, [&](IDragHandler& h) { h.onDrag(d); });
}

// Sends exits from the old object upwards, then enters from the new one upwards, both stopping at
// their nearest common ancestor. Moving from button A to button B in one panel exits A and enters
// B; the panel hears nothing. With no old object the whole chain up to the root is entered.
void EventSystem::enterExit(PointerEventData& d, Object* newEnter) {
  Object* old = d.pointerEnter.get();
  if (!newEnter || !old) {
    // Walks a copy, since an exit handler may change the list.
    auto hovered = d.hovered;
    for (auto& h : hovered)
      events::execute<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.onPointerExit(d); });
    d.hovered.clear();
    if (!newEnter) {
      d.pointerEnter = nullptr;
      return;
    }
    old = nullptr;
  }
  if (old == newEnter) return;
  Object* common = nullptr;
  for (Object* a = old; a && !common; a = parentOf(a))
    if (isAncestorOrSelf(a, newEnter)) common = a;
  for (Object* t = old; t && t != common; t = parentOf(t)) {
    events::execute<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.onPointerExit(d); });
    // Also drops entries whose object has since been destroyed.
    std::erase_if(d.hovered, [t](const WeakRef<Object>& w) { return w.get() == t || !w.get(); });
  }
  d.pointerEnter = newEnter;
  for (Object* t = newEnter; t && t != common; t = parentOf(t)) {
    events::execute<IPointerEnterHandler>(t, [&](IPointerEnterHandler& x) { x.onPointerEnter(d); });
    d.hovered.emplace_back(t);
  }
}

void EventSystem::sendMove(MoveDirection dir) {
  Object* sel = selected_.get();
  if (!sel || !sendNavigationEvents) return;
  AxisEventData data;
  data.eventSystem = this;
  data.moveDir = dir;
  // Indexed by the value of the direction, so the rows must stay in the order of MoveDirection.
  static const Vec2 vectors[] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {0, 0}};
  data.moveVector = vectors[static_cast<int>(dir)];
  events::execute<IMoveHandler>(sel, [&](IMoveHandler& h) { h.onMove(data); });
}

template <class Handler, class Call>
void EventSystem::sendToSelected(Call call) {
  Object* sel = selected_.get();
  if (!sel || !sendNavigationEvents) return;
  BaseEventData data;
  data.eventSystem = this;
  events::execute<Handler>(sel, [&](Handler& h) { (h.*call)(data); });
}

void EventSystem::sendSubmit() { sendToSelected<ISubmitHandler>(&ISubmitHandler::onSubmit); }

bool EventSystem::sendCancel() {
  Object* sel = selected_.get();
  // Checked up front because sendToSelected() does not report whether anything handled the call.
  // With navigation events off, the cancel becomes a back request.
  if (sel && sendNavigationEvents && events::canHandle<ICancelHandler>(*sel)) {
    sendToSelected<ICancelHandler>(&ICancelHandler::onCancel);
    return true;
  }
  backRequested().invoke(*this);
  return false;
}

// One event shared by all systems; the argument tells listeners which system raised it.
Event<EventSystem&>& EventSystem::backRequested() {
  // Never destroyed: window controllers of a level kept to exit unsubscribe after static destructors.
  static auto* e = new Event<EventSystem&>();
  return *e;
}

void InputModule::onEnable() {
  if (!Engine::exists()) return;
  loopId_ = Engine::current().loop().add(Phase::Input, kOrder, [this] { process(); }, "ui.input");
}

void InputModule::onDisable() {
  // The engine may be gone before this component is disabled. An id of 0 means nothing was
  // registered.
  if (loopId_ && Engine::exists()) Engine::current().loop().remove(loopId_);
  loopId_ = 0;
}

void InputModule::process() {
  EventSystem* es = EventSystem::current();
  if (!es) return;
  // A module with no event system of its own, or with a disabled one, still drives the current
  // system.
  if (EventSystem* own = getComponent<EventSystem>(); own && own != es && own->isActiveAndEnabled()) return;
  // Two modules may drive the same system; the input is its once.
  const int64_t frame = Time::frameCount();
  if (es->inputFrame_ == frame) return;
  // Marked before any handler runs, so a handler that calls process() again this frame returns at
  // the check above.
  es->inputFrame_ = frame;
  // Copies: handlers may feed input while we walk.
  auto events = Input::pointerEvents();
  auto pointers = Input::pointers();
  for (const PointerEvent& e : events) {
    // A lifted finger that still moves is gone already.
    if (e.kind == PointerEvent::Move && e.id != 0 && !es->pointer(e.id) && !Input::pointerHeld(e.id)) continue;
    es->processPointer(e.id, e.position, e.kind == PointerEvent::Down, e.kind == PointerEvent::Up, e.cancelled);
  }
  // The rest are cast where they stand, so hovering follows UI that moves under a still pointer.
  for (const PointerState& p : pointers) {
    if (!p.held && p.id != 0) continue;  // a lifted finger is gone; the mouse keeps hovering
    if (std::any_of(events.begin(), events.end(), [&](const PointerEvent& e) { return e.id == p.id; })) continue;
    // A still pointer has zero delta, so drag() sends nothing while enterExit() still follows the
    // UI.
    es->processPointer(p.id, p.position, false, false);
  }
  // Keys come after pointers, so they reach the selection that this frame's presses left behind.
  if (Input::keyDown(Key::Up)) es->sendMove(MoveDirection::Up);
  if (Input::keyDown(Key::Down)) es->sendMove(MoveDirection::Down);
  if (Input::keyDown(Key::Left)) es->sendMove(MoveDirection::Left);
  if (Input::keyDown(Key::Right)) es->sendMove(MoveDirection::Right);
  if (Input::keyDown(Key::Enter)) es->sendSubmit();
  if (Input::keyDown(Key::Escape)) es->sendCancel();
}

}  // namespace engine::ui
