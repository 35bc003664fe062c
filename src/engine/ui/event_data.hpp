#pragma once
// Event data and the handler interfaces that components implement to hear UI events.
// The event system finds handlers with dynamic_cast over the components of the hit object and its parents.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {

class Graphic;
class GraphicRaycaster;
class EventSystem;

struct RaycastResult {
  Object* object = nullptr;  // the hit graphic's object
  Graphic* graphic = nullptr;
  GraphicRaycaster* module = nullptr;
  Vec2 screenPosition{0.f};  // screen pixels, top-left origin
  Vec3 worldPosition{0.f};   // UI world space
  int sortIndex = 0;         // global draw index; higher is in front
  int sortingOrder = 0;
  bool valid() const { return object != nullptr; }
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct BaseEventData {
  EventSystem* eventSystem = nullptr;
  bool used = false;
  void use() { used = true; }
};

struct PointerEventData : BaseEventData {
  int pointerId = 0;
  PointerButton button = PointerButton::Left;
  Vec2 position{0.f};  // screen pixels
  Vec2 delta{0.f};
  Vec2 pressPosition{0.f};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  // Objects are held weakly: one destroyed between frames reads as null.
  WeakRef<Object> pointerEnter;     // object the pointer is over (the one that took enter)
  WeakRef<Object> pointerPress;     // object that took the down (or the click handler above it)
  WeakRef<Object> rawPointerPress;  // object hit at the down
  WeakRef<Object> pointerDrag;      // object that takes drag events
  std::vector<WeakRef<Object>> hovered;  // objects that received enter
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  double clickTime = 0;
  bool held = false;
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

struct AxisEventData : BaseEventData {
  MoveDirection moveDir = MoveDirection::None;
  Vec2 moveVector{0.f};
};

// Handler interfaces.
struct IEventHandler {
  virtual ~IEventHandler() = default;
};
struct IPointerEnterHandler : virtual IEventHandler { virtual void onPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler : virtual IEventHandler { virtual void onPointerExit(PointerEventData&) = 0; };
struct IPointerDownHandler : virtual IEventHandler { virtual void onPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler : virtual IEventHandler { virtual void onPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler : virtual IEventHandler { virtual void onPointerClick(PointerEventData&) = 0; };
struct IInitializePotentialDragHandler : virtual IEventHandler {
  virtual void onInitializePotentialDrag(PointerEventData&) = 0;
};
struct IBeginDragHandler : virtual IEventHandler { virtual void onBeginDrag(PointerEventData&) = 0; };
struct IDragHandler : virtual IEventHandler { virtual void onDrag(PointerEventData&) = 0; };
struct IEndDragHandler : virtual IEventHandler { virtual void onEndDrag(PointerEventData&) = 0; };
struct ISelectHandler : virtual IEventHandler { virtual void onSelect(BaseEventData&) = 0; };
struct IDeselectHandler : virtual IEventHandler { virtual void onDeselect(BaseEventData&) = 0; };
struct IMoveHandler : virtual IEventHandler { virtual void onMove(AxisEventData&) = 0; };
struct ISubmitHandler : virtual IEventHandler { virtual void onSubmit(BaseEventData&) = 0; };
struct ICancelHandler : virtual IEventHandler { virtual void onCancel(BaseEventData&) = 0; };

// Sending an event to an object's enabled components that implement H.
namespace events {
template <class H>
bool canHandle(const Object& o) {
  if (!o.activeInHierarchy()) return false;
  for (auto& c : o.components())
    if (!c->destroyed() && c->enabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// Calls f(handler) on each; returns whether any handled it.
template <class H, class F>
bool execute(Object* o, F&& f) {
  if (!o || !o->activeInHierarchy()) return false;
  std::vector<WeakRef<Component>> targets;
  for (auto& c : o->components())
    if (!c->destroyed() && c->enabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& ref : targets)
    if (Component* c = ref.get(); c && c->enabled()) f(*dynamic_cast<H*>(c));
  return !targets.empty();
}

// The object itself or its nearest parent that handles H (null if none).
template <class H>
Object* handlerInParents(Object* o) {
  for (Object* cur = o; cur;) {
    if (canHandle<H>(*cur)) return cur;
    Transform* p = cur->transform().parent();
    cur = p ? &p->object() : nullptr;
  }
  return nullptr;
}

// Sends to the first handler up the hierarchy; returns that object or null.
template <class H, class F>
Object* executeHierarchy(Object* o, F&& f) {
  Object* target = handlerInParents<H>(o);
  if (target) execute<H>(target, f);
  return target;
}
}  // namespace events

}  // namespace engine::ui
