#pragma once
// The event system: pointers (several at once, each by id, in screen pixels), selection, and move /
// submit / cancel to the selected object. The input module feeds it from engine::Input each frame;
// tests can call the process functions directly.
//
// Pointer rules: down goes to the first down handler up from the hit object (or a click handler);
// up and drag go to the objects that took the down wherever the pointer is; a click counts only when
// released over the object that took the down; a drag begins once the pointer moved past the threshold.
#include <map>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/event_data.hpp"

namespace engine::ui {

class EventSystem : public Component {
 public:
  EventSystem() = default;
  EventSystem(const EventSystem& o)
      : Component(o), pixelDragThreshold(o.pixelDragThreshold), firstSelected(o.firstSelected),
        sendNavigationEvents(o.sendNavigationEvents) {}
  float pixelDragThreshold = 10.f;  // screen pixels
  WeakRef<Object> firstSelected;
  bool sendNavigationEvents = true;
  Object* firstSelectedRead = nullptr;  // as read from a file

  // The most recently enabled event system (null if none).
  static EventSystem* current();

  Object* currentSelectedGameObject() const { return selected_.get(); }
  void setSelectedGameObject(Object* o);
  bool alreadySelecting() const { return selecting_; }

  // Every enabled ray caster's hits at data.position, front to back.
  void raycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);

  // One pointer's state this frame: position, pressed this frame, released this frame. A cancelled
  // release (the window lost focus) ends the press without a click.
  void processPointer(int pointerId, Vec2 position, bool pressed, bool released, bool cancelled = false);
  void sendMove(MoveDirection dir);
  void sendSubmit();
  // Cancel goes to the selected object; when nothing selected handles it, the request is a back
  // request (backRequested) for whoever runs the screens. Returns whether a control took the cancel.
  bool sendCancel();
  // Raised by sendCancel when no selected control handles the cancel (Escape, a pad's east button,
  // a phone's back key).
  static Event<EventSystem&>& backRequested();

  // Pointer data by id (null if the pointer is unknown).
  const PointerEventData* pointer(int id) const;
  bool isPointerOverGameObject(int id = 0) const;
  // Forgets every pointer (exits are sent).
  void resetPointers();

  void onEnable() override;
  void onDisable() override;
  void start() override;

 private:
  void press(PointerEventData& d, Object* current);
  void release(PointerEventData& d, Object* current);
  void drag(PointerEventData& d);
  void enterExit(PointerEventData& d, Object* newEnter);
  // Submit and cancel: to the selected object only.
  template <class Handler, class Call>
  void sendToSelected(Call call);

  friend class InputModule;
  WeakRef<Object> selected_;
  bool selecting_ = false;
  int64_t inputFrame_ = -1;  // the frame whose input this system processed
  std::map<int, PointerEventData> pointers_;
  std::vector<RaycastResult> hits_;
};

// Reads engine::Input at Phase::Input order 100 and drives the current event system, once a frame:
// pointer presses and releases in arrival order, then every pointer's position; arrow keys to move,
// Enter to submit, Escape to cancel. A module whose own event system is not the current one (another
// scene's, during a scene change) stays idle.
class InputModule : public Component {
 public:
  InputModule() = default;
  InputModule(const InputModule& o) : Component(o) {}
  static constexpr int kOrder = 100;
  void process();
  void onEnable() override;
  void onDisable() override;

 private:
  int loopId_ = 0;
};

}  // namespace engine::ui
