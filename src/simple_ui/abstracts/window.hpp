#pragma once
// Windows: named groups of controllers shown, hidden, focused and unfocused together.
#include <memory>
#include <string>
#include <vector>

#include "di/container.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_states.hpp"

namespace simple_ui::abstracts {

class IWindow {
 public:
  virtual ~IWindow() = default;
  virtual const std::string& Name() const = 0;
  virtual void SetState(const UiWindowState& state) = 0;
  virtual void Back() = 0;
  virtual std::vector<IUiElement*> GetUiElements() = 0;
};

class Window : public IWindow {};

// Markers a window may carry.
class IPopUp {  // lies over the window beneath without hiding it
 public:
  virtual ~IPopUp() = default;
};
class INoneHidden {  // stays visible when another window opens over it
 public:
  virtual ~INoneHidden() = default;
};
class INoneBack {  // back requests are ignored while it is on top
 public:
  virtual ~INoneBack() = default;
};

class WindowBase : public Window {
 public:
  using Interfaces = di::Interfaces<IWindow>;

  void SetState(const UiWindowState& state) override;
  void Back() override;
  std::vector<IUiElement*> GetUiElements() override;
  // False while one of its controllers refuses back.
  bool HasBack() const;
  // Is the object one of its controllers' views or under one?
  bool Contains(const engine::Object& object) const;

  const std::vector<std::shared_ptr<IUiController>>& Controllers() const { return _controllers; }

  // The container injects itself, then the window adds its controllers once.
  void injectFields(di::FieldInjector& in) { in(_container); }
  void onInjected() {
    if (_added) return;
    _added = true;
    AddControllers();
  }

 protected:
  virtual void AddControllers() = 0;

  template <class TController>
  void AddController() {
    _controllers.push_back(std::static_pointer_cast<IUiController>(_container->resolve<TController>()));
  }
  template <class TController>
  void AddController(std::shared_ptr<IUiController>& uiController) {
    uiController = std::static_pointer_cast<IUiController>(_container->resolve<TController>());
    _controllers.push_back(uiController);
  }

  std::vector<std::shared_ptr<IUiController>> _controllers;
  di::Container* _container = nullptr;

 private:
  void ProcessState();
  bool _added = false;
};

}  // namespace simple_ui::abstracts
