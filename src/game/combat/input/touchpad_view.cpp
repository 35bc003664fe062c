#include "game/combat/input/touchpad_view.hpp"

#include "engine/core/log.hpp"

namespace game::combat {

void TouchpadView::Call(const PointerAction& action, const engine::ui::PointerEventData& e) {
  if (action) {
    action(e);
    return;
  }
  // Pointer events before the controller set its actions: dropped, said once.
  if (!_warnedUnset) engine::log::warning("[TouchpadView] Pointer event before the touchpad's actions were set");
  _warnedUnset = true;
}

void TouchpadView::onDisable() {
  if (_hiddenAction) _hiddenAction();
}

}  // namespace game::combat
