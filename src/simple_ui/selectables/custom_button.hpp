#pragma once
// A button on the custom selectable: click with the primary button or submit raises onClick.
#include "simple_ui/selectables/custom_selectable.hpp"

namespace simple_ui::selectables {

class CustomButton : public CustomSelectable, public engine::ui::IPointerClickHandler, public engine::ui::ISubmitHandler {
 public:
  SimpleEvent& onClick() { return m_OnClick; }

  void onPointerClick(engine::ui::PointerEventData& e) override;
  // Presses, then shows the pressed state for the fade duration (unscaled time).
  void onSubmit(engine::ui::BaseEventData& e) override;

  void awake() override;
  void update() override;
  void onCloned(const engine::CloneMap& map) override;

  SimpleEvent m_OnClick;

 private:
  void Press();
  double _submitStart = -1;
};

}  // namespace simple_ui::selectables
