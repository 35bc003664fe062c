#pragma once
// The name of the window that was last made active in a layer.
#include <string>

#include "di/inject.hpp"

namespace simple_ui {

class IWindowState {
 public:
  virtual ~IWindowState() = default;
  virtual const std::string& CurrentWindowName() const = 0;
};

class WindowState : public IWindowState {
 public:
  static constexpr const char* TypeName = "WindowState";
  using Interfaces = di::Interfaces<IWindowState>;
  const std::string& CurrentWindowName() const override { return _currentWindowName; }
  void SetCurrentWindowName(std::string name) { _currentWindowName = std::move(name); }

 private:
  std::string _currentWindowName;
};

}  // namespace simple_ui
