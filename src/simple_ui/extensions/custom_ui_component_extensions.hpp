#pragma once
// Streams of button clicks, toggle values and pointer clicks on any selectable; a subscription ends
// with its control.
#include "engine/ui/event_data.hpp"
#include "engine/ui/selectable.hpp"
#include "reactive/observable.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"

namespace simple_ui::extensions::CustomUIComponentExtensions {

// One event per onClick; nothing on subscription.
rx::Observable<rx::Unit> OnClickAsObservable(selectables::CustomButton& button);
// The current isOn first, then every value the toggle raises.
rx::Observable<bool> OnValueChangedAsObservable(selectables::CustomToggle& toggle);
// One event per pointer click on an interactable selectable of any kind (submits are not clicks).
rx::Observable<rx::Unit> OnPointerClickAsObservable(engine::ui::Selectable& selectable);

// Added beside a selectable by OnPointerClickAsObservable: relays the event system's pointer clicks.
// Registered as "PointerClickRelay" so controls carrying one can be copied; a copy starts unheard.
class PointerClickRelay : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  PointerClickRelay() = default;
  PointerClickRelay(const PointerClickRelay& other) : engine::Component(other) {}
  engine::Event<> clicked;
  void onPointerClick(engine::ui::PointerEventData&) override { clicked.invoke(); }
};

}  // namespace simple_ui::extensions::CustomUIComponentExtensions
