#pragma once
// Per layer: the control last selected in every registered window, re-selected when that window
// gains focus (its default control when the last one became unusable).
#include <map>
#include <memory>
#include <string>

#include "di/container.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "engine/ui/selectable.hpp"
#include "reactive/disposable.hpp"
#include "simple_ui/e_window_layer.hpp"
#include "simple_ui/signals/window_signals.hpp"
#include "simple_ui/window_state.hpp"

namespace simple_ui::selectables {

class CustomSelectable;

class ISelectableMapper {
 public:
  virtual ~ISelectableMapper() = default;
  virtual void Register(const std::string& name, engine::ui::Selectable* defaultSelectable) = 0;
  virtual void ChangeCurrent(const std::string& name, engine::ui::Selectable* selectable) = 0;
  virtual void Unregister(const std::string& name) = 0;
  virtual engine::ui::Selectable* Get(const std::string& name) = 0;
};

class UiSelectableMapperManager : public ISelectableMapper, public di::IInitializable, public di::IDisposable {
 public:
  static constexpr const char* TypeName = "UiSelectableMapperManager";
  using Inject = di::Inject<di::SignalBus, di::Container, EWindowLayer, WindowState>;
  using Interfaces = di::Interfaces<ISelectableMapper>;

  UiSelectableMapperManager(std::shared_ptr<di::SignalBus> signalBus, di::Container& container,
                            EWindowLayer windowLayer, std::shared_ptr<WindowState> windowState);

  void initialize() override;
  void dispose() override;

  // A name registered twice raises.
  void Register(const std::string& name, engine::ui::Selectable* defaultSelectable) override;
  // Raises "The Window(" + name + ") must be registered first" for an unknown name.
  void ChangeCurrent(const std::string& name, engine::ui::Selectable* selectable) override;
  void Unregister(const std::string& name) override;
  // None for an unknown name, or when both the last and the default control are gone or not interactable.
  engine::ui::Selectable* Get(const std::string& name) override;

  // The forms named by a window type use that window's name.
  template <class TWindow> void Register(engine::ui::Selectable* s) { Register(WindowName<TWindow>(), s); }
  template <class TWindow> void ChangeCurrent(engine::ui::Selectable* s) { ChangeCurrent(WindowName<TWindow>(), s); }
  template <class TWindow> void Unregister() { Unregister(WindowName<TWindow>()); }
  template <class TWindow> engine::ui::Selectable* Get() { return Get(WindowName<TWindow>()); }

 private:
  template <class TWindow> std::string WindowName() { return _container->resolve<TWindow>()->Name(); }
  void ChangeSelectable(CustomSelectable* control);
  void GetSelectableForFocusWindow(const signals::SignalFocusWindow& signal);

  std::shared_ptr<WindowState> _windowState;
  std::shared_ptr<di::SignalBus> _signalBus;
  di::Container* _container;
  EWindowLayer _windowLayer;
  std::map<std::string, engine::WeakRef<engine::ui::Selectable>, std::less<>> _lastSelectables;
  std::map<std::string, engine::WeakRef<engine::ui::Selectable>, std::less<>> _defaultSelectables;
  rx::CompositeDisposable _disposables;
  int _changeSelectId = 0;
};

}  // namespace simple_ui::selectables
