#pragma once
// The full-screen touch area: an invisible graphic whose pointer callbacks go to its controller.
#include <functional>

#include "engine/ui/event_data.hpp"
#include "simple_ui/abstracts/ui_view.hpp"

namespace game::combat {

class TouchpadView : public simple_ui::abstracts::UiView,
                     public engine::ui::IPointerDownHandler,
                     public engine::ui::IPointerUpHandler,
                     public engine::ui::IDragHandler {
 public:
  static constexpr const char* TypeName = "TouchpadView";
  using PointerAction = std::function<void(const engine::ui::PointerEventData&)>;

  void SetDragAction(PointerAction action) { _dragAction = std::move(action); }
  void SetPointerDownAction(PointerAction action) { _pointerDownAction = std::move(action); }
  void SetPointerUpAction(PointerAction action) { _pointerUpAction = std::move(action); }
  // Called when the touchpad stops taking input (hidden, or its object switched off), since a
  // finger that is down then never gets its up.
  void SetHiddenAction(std::function<void()> action) { _hiddenAction = std::move(action); }

  void OnDrag(const engine::ui::PointerEventData& e) { Call(_dragAction, e); }
  void OnPointerDown(const engine::ui::PointerEventData& e) { Call(_pointerDownAction, e); }
  void OnPointerUp(const engine::ui::PointerEventData& e) { Call(_pointerUpAction, e); }

  void onDrag(engine::ui::PointerEventData& e) override { OnDrag(e); }
  void onPointerDown(engine::ui::PointerEventData& e) override { OnPointerDown(e); }
  void onPointerUp(engine::ui::PointerEventData& e) override { OnPointerUp(e); }
  void onDisable() override;

 private:
  void Call(const PointerAction& action, const engine::ui::PointerEventData& e);

  PointerAction _dragAction;
  PointerAction _pointerDownAction;
  PointerAction _pointerUpAction;
  std::function<void()> _hiddenAction;
  bool _warnedUnset = false;
};

}  // namespace game::combat
