#pragma once
// Streams of button clicks and toggle values; a subscription ends with its control.
#include "reactive/observable.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"

namespace simple_ui::extensions::CustomUIComponentExtensions {

// One event per onClick; nothing on subscription.
rx::Observable<rx::Unit> OnClickAsObservable(selectables::CustomButton& button);
// The current isOn first, then every value the toggle raises.
rx::Observable<bool> OnValueChangedAsObservable(selectables::CustomToggle& toggle);

}  // namespace simple_ui::extensions::CustomUIComponentExtensions
