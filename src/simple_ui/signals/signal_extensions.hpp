/*
 * Wraps the firing of open and back signals, with the layer passed as the identifier so that the
 * request goes to that layer's subscribers. A window to open can be given as a template argument,
 * a run-time type or a name.
 */
#pragma once
// Open and back requests for a window layer.
#include <string>
#include <typeindex>

#include "di/signal_bus.hpp"
#include "simple_ui/e_window_layer.hpp"
#include "simple_ui/signals/window_signals.hpp"

namespace simple_ui::signals::SignalExtensions {

template <class TWindow>
void OpenWindow(di::SignalBus& bus, EWindowLayer windowLayer) {
  // Rejects a wrong type at compile time; the overload taking a type_index has no such check.
  static_assert(std::is_base_of_v<abstracts::Window, TWindow>, "TWindow must be a window");
  bus.fire(SignalOpenWindow(std::type_index(typeid(TWindow))), windowLayer);
}

inline void OpenWindow(di::SignalBus& bus, std::type_index type, EWindowLayer windowLayer) {
  bus.fire(SignalOpenWindow(type), windowLayer);
}

inline void OpenWindow(di::SignalBus& bus, const std::string& name, EWindowLayer windowLayer) {
  bus.fire(SignalOpenWindow(name), windowLayer);
}

inline void BackWindow(di::SignalBus& bus, EWindowLayer windowLayer) { bus.fire(SignalBackWindow{}, windowLayer); }

}  // namespace simple_ui::signals::SignalExtensions
