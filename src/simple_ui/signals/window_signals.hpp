#pragma once
// Window signals; each is fired on the signal bus with the window layer as identifier.
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "simple_ui/abstracts/window.hpp"

namespace simple_ui::signals {

class SignalOpenWindow {
 public:
  static constexpr const char* TypeName = "SignalOpenWindow";
  explicit SignalOpenWindow(std::type_index type) : Type(type) {}
  explicit SignalOpenWindow(std::string name) : Name(std::move(name)) {}
  std::optional<std::type_index> Type;  // exactly one of Type and Name is set
  std::string Name;
};

struct SignalBackWindow {
  static constexpr const char* TypeName = "SignalBackWindow";
};

struct SignalOpenRootWindow {
  static constexpr const char* TypeName = "SignalOpenRootWindow";
};

struct SignalActiveWindow {
  static constexpr const char* TypeName = "SignalActiveWindow";
  std::shared_ptr<abstracts::IWindow> Window;
};

struct SignalFocusWindow {
  static constexpr const char* TypeName = "SignalFocusWindow";
  std::shared_ptr<abstracts::IWindow> Window;
};

struct SignalCloseWindow {
  static constexpr const char* TypeName = "SignalCloseWindow";
  std::shared_ptr<abstracts::IWindow> Window;
};

}  // namespace simple_ui::signals
