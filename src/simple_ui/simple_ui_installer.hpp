#pragma once
// Installs one window layer in a container: the selectable mapper, the windows controller, the
// window state and the layer's signals. File form: {"type": "SimpleUiInstaller", "windowLayer": 0}.
#include "di/installer.hpp"
#include "simple_ui/e_window_layer.hpp"

namespace simple_ui {

class SimpleUiInstaller : public di::Installer {
 public:
  SimpleUiInstaller() = default;
  explicit SimpleUiInstaller(EWindowLayer layer) : windowLayer(layer) {}
  EWindowLayer windowLayer = EWindowLayer::Local;

  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;
};

}  // namespace simple_ui
