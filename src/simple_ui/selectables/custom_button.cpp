/*
 * Funnels pointer clicks and submits through Press, which invokes onClick only while the button is
 * active and interactable. A submit has no release, so it starts a timer that update uses to end
 * the pressed look; a negative start time means no timer is running.
 */
#include "simple_ui/selectables/custom_button.hpp"

#include "engine/core/time.hpp"

namespace simple_ui::selectables {

using namespace engine::ui;

void CustomButton::awake() {
  CustomSelectable::awake();
  m_OnClick.bind();
}

void CustomButton::onCloned(const engine::CloneMap& map) {
  CustomSelectable::onCloned(map);
  m_OnClick.remap(map);
}

void CustomButton::Press() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  m_OnClick.invoke();
}

void CustomButton::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

void CustomButton::onSubmit(BaseEventData&) {
  Press();
  // Checked again because an onClick listener may have just disabled the button.
  if (!isActiveAndEnabled() || !isInteractable()) return;
  doStateTransition(SelectionState::Pressed, false);
  _submitStart = engine::Time::unscaledTime();
}

void CustomButton::update() {
  if (_submitStart >= 0) {
    if (engine::Time::unscaledTime() - _submitStart < colors.fadeDuration) return;
    _submitStart = -1;
    doStateTransition(currentSelectionState(), false);
  }
  CustomSelectable::update();
}

}  // namespace simple_ui::selectables
