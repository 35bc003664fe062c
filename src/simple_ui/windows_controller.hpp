#pragma once
// One window layer: the back stack of opened windows, driven by the layer's window signals.
//
// Signals that arrive while one is handled (an open fired from a controller's OnShow, a back from a
// focus listener) wait and are handled after it, in order, so every open and back sees a settled stack.
// The local layer also hears the event system's back requests (Escape, a pad's east button, a phone's
// back key that no selected control took) as a back signal, and confines keyboard and pad navigation
// to the controls of its top window.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "di/container.hpp"
#include "engine/core/object.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "reactive/disposable.hpp"
#include "simple_ui/abstracts/window.hpp"
#include "simple_ui/e_window_layer.hpp"
#include "simple_ui/signals/window_signals.hpp"
#include "simple_ui/window_state.hpp"

namespace simple_ui {

using WindowPtr = std::shared_ptr<abstracts::IWindow>;

class IWindowsController {
 public:
  virtual ~IWindowsController() = default;
  // The back stack, bottom first.
  virtual const std::vector<WindowPtr>& Windows() const = 0;
  virtual void Reset() = 0;
};

class WindowsController : public IWindowsController, public di::IInitializable, public di::IDisposable {
 public:
  static constexpr const char* TypeName = "WindowsController";
  using Inject = di::Inject<di::Container, di::SignalBus, di::All<abstracts::IWindow>, WindowState, EWindowLayer>;
  using Interfaces = di::Interfaces<IWindowsController>;

  WindowsController(di::Container& container, std::shared_ptr<di::SignalBus> signalBus, std::vector<WindowPtr> windows,
                    std::shared_ptr<WindowState> windowState, EWindowLayer windowLayer);

  void initialize() override;
  void dispose() override;

  const std::vector<WindowPtr>& Windows() const override { return _windowsStack; }
  // Backs out every window; stops early when the top window refuses back.
  void Reset() override;

  // The last non-pop-up window opened or restored (none at start).
  const WindowPtr& BaseWindow() const { return _window; }
  EWindowLayer Layer() const { return _windowLayer; }

 private:
  void OnOpen(const signals::SignalOpenWindow& signal);
  void Open(const WindowPtr& window);
  void OnBack();
  void OpenPreviousWindows();
  void ActiveAndFocus(const WindowPtr& window, bool isPopUp);
  std::vector<WindowPtr> GetPreviouslyOpenedWindows() const;
  // In the stack's enumeration order: the last element is the topmost pop-up.
  static std::vector<WindowPtr> GetPopupsOpened(const std::vector<WindowPtr>& windows);
  WindowPtr GetFirstWindow() const;
  void OnOpenRootWindow(const signals::SignalOpenRootWindow& signal);
  // Runs the operation now, or after the one in progress.
  void Handle(std::function<void()> operation);
  void ResetNow();
  bool AllowsMove(const engine::Object& from, const engine::Object& to) const;

  [[maybe_unused]] di::Container* _container;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::vector<WindowPtr> _windows;
  std::shared_ptr<WindowState> _windowState;
  EWindowLayer _windowLayer;
  std::vector<WindowPtr> _windowsStack;
  rx::CompositeDisposable _disposables;
  WindowPtr _window;
  std::deque<std::function<void()>> _pending;
  bool _handling = false;
  int _backRequestSub = 0;
  int _navigationScope = 0;
};

}  // namespace simple_ui
