/*
 * Keeps one layer's windows on a back stack: open signals push a window, back signals pop one, and
 * each change updates window states, the current window name and the active and focus signals.
 * Signals and resets pass through Handle, which runs one operation at a time. Pop-ups sit above
 * the last non-pop-up window, the base held in _window, and opening and closing must treat that
 * group as a unit. initialize connects the layer to the bus, to navigation and, for the local
 * layer, to back requests; dispose undoes this.
 */
#include "simple_ui/windows_controller.hpp"

#include "di/type_name.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/selectable.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace simple_ui {

using abstracts::INoneBack;
using abstracts::INoneHidden;
using abstracts::IPopUp;
using abstracts::UiWindowState;
using abstracts::WindowBase;
using namespace signals;

namespace {
bool isPopUp(const WindowPtr& w) { return dynamic_cast<IPopUp*>(w.get()) != nullptr; }
// Marks a window that stays shown, without focus, when another of its own kind opens above it.
bool isNoneHidden(const WindowPtr& w) { return dynamic_cast<INoneHidden*>(w.get()) != nullptr; }

// Local layers in the order they were initialised; the newest (the scene loaded last) takes back requests.
std::vector<WindowsController*>& localLayers() {
  // Never destroyed: controllers of a level kept to exit are disposed after static destructors ran.
  static auto* l = new std::vector<WindowsController*>();
  return *l;
}
}  // namespace

WindowsController::WindowsController(di::Container& container, std::shared_ptr<di::SignalBus> signalBus,
                                     std::vector<WindowPtr> windows, std::shared_ptr<WindowState> windowState,
                                     EWindowLayer windowLayer)
    : _container(&container),
      _signalBus(std::move(signalBus)),
      _windows(std::move(windows)),
      _windowState(std::move(windowState)),
      _windowLayer(windowLayer) {}

void WindowsController::initialize() {
  _signalBus->subscribe<SignalOpenWindow>([this](const SignalOpenWindow& s) { Handle([this, s] { OnOpen(s); }); },
                                          _windowLayer)
      .addTo(_disposables);
  _signalBus->subscribe<SignalBackWindow>([this](const SignalBackWindow&) { Handle([this] { OnBack(); }); },
                                          _windowLayer)
      .addTo(_disposables);
  _signalBus
      ->subscribe<SignalOpenRootWindow>(
          [this](const SignalOpenRootWindow& s) { Handle([this, s] { OnOpenRootWindow(s); }); }, _windowLayer)
      .addTo(_disposables);
  // The scope is asked about each navigation move; its id is kept for removal in dispose, with 0
  // meaning none.
  _navigationScope = engine::ui::Selectable::addNavigationScope(
      [this](const engine::ui::Selectable& from, const engine::ui::Selectable& to) {
        return AllowsMove(from.object(), to.object());
      });
  if (_windowLayer == EWindowLayer::Local) {
    localLayers().push_back(this);
    _backRequestSub = engine::ui::EventSystem::backRequested().subscribe([this](engine::ui::EventSystem&) {
      // Every initialised local layer hears the request, so this test lets only the newest one act
      // on it.
      if (!localLayers().empty() && localLayers().back() == this)
        signals::SignalExtensions::BackWindow(*_signalBus, _windowLayer);
    });
  }
}

// Ids are zeroed after use, so a second call skips them. A layer that is not local is simply not
// found by the erase. Clearing _pending also ends a Handle loop that is still running once its
// current operation returns.
void WindowsController::dispose() {
  _disposables.dispose();
  if (_navigationScope) engine::ui::Selectable::removeNavigationScope(_navigationScope);
  _navigationScope = 0;
  if (_backRequestSub) engine::ui::EventSystem::backRequested().unsubscribe(_backRequestSub);
  _backRequestSub = 0;
  std::erase(localLayers(), this);
  _pending.clear();
}

void WindowsController::Handle(std::function<void()> operation) {
  _pending.push_back(std::move(operation));
  // A nested call only queues. A back fired while Open runs, for example, waits until Open has
  // returned to the loop below.
  if (_handling) return;
  _handling = true;
  try {
    while (!_pending.empty()) {
      // Taken out of the queue before it runs, because the operation may itself append to _pending
      // or clear it.
      auto next = std::move(_pending.front());
      _pending.pop_front();
      next();
    }
  } catch (...) {
    // The flag must be lowered here too, or every later signal would be queued and never run.
    // Operations queued behind the failed one are dropped.
    _handling = false;
    _pending.clear();
    throw;
  }
  _handling = false;
}

bool WindowsController::AllowsMove(const engine::Object& from, const engine::Object& to) const {
  // Only moves that start in one of this layer's windows are this layer's business.
  auto inWindow = [](const WindowPtr& w, const engine::Object& o) {
    // A window not built on WindowBase counts as containing nothing.
    auto* base = dynamic_cast<WindowBase*>(w.get());
    return base && base->Contains(o);
  };
  if (_windowsStack.empty()) return true;
  bool mine = false;
  // All windows of the layer are searched, not just the stack, so a move that starts in a covered
  // or closed window is still confined to the top one.
  for (auto& w : _windows)
    if (w && inWindow(w, from)) {
      mine = true;
      break;
    }
  return !mine || inWindow(_windowsStack.back(), to);
}

void WindowsController::OnOpen(const SignalOpenWindow& signal) {
  WindowPtr window;
  for (auto& w : _windows) {
    if (!w) continue;
    const auto& candidate = *w;
    // A type takes precedence over a name and must be the window's exact class; a subclass does
    // not match. The first match in _windows wins.
    if (signal.Type ? std::type_index(typeid(candidate)) == *signal.Type : w->Name() == signal.Name) {
      window = w;
      break;
    }
  }
  if (!window) {
    // Nothing to open: the stack stays as it was.
    std::string what = signal.Type ? "of type '" + di::typeName(*signal.Type) + "'" : "named '" + signal.Name + "'";
    engine::log::warning("[WindowsController] Can't open window " + what + ": no window of the layer matches");
    return;
  }
  Open(window);
}

// Demotes what is on top before pushing. Base over base hides the old one unless it is
// INoneHidden; a pop-up over a base leaves it active without focus; a pop-up over a pop-up follows
// the INoneHidden rule; a base over pop-ups hides the old base and the pop-ups still shown.
void WindowsController::Open(const WindowPtr& window) {
  const bool popUp = isPopUp(window);
  if (!_windowsStack.empty()) {
    WindowPtr current = _windowsStack.back();
    if (!isPopUp(current)) {
      if (!popUp) {
        if (_window)
          _window->SetState(isNoneHidden(current) ? UiWindowState::IsActiveNotFocus : UiWindowState::NotActiveNotFocus);
      } else if (_window) {
        _window->SetState(UiWindowState::IsActiveNotFocus);
      }
    } else if (popUp) {
      current->SetState(isNoneHidden(current) ? UiWindowState::IsActiveNotFocus : UiWindowState::NotActiveNotFocus);
    } else {
      auto previous = GetPreviouslyOpenedWindows();
      auto popups = GetPopupsOpened(previous);
      previous.back()->SetState(UiWindowState::NotActiveNotFocus);
      for (auto& p : popups) p->SetState(UiWindowState::NotActiveNotFocus);
    }
  }
  // Pushed before the state change, so code that reacts to the state already finds the window in
  // Windows().
  _windowsStack.push_back(window);
  window->SetState(UiWindowState::IsActiveAndFocus);
  ActiveAndFocus(window, popUp);
}

void WindowsController::ActiveAndFocus(const WindowPtr& window, bool popUp) {
  if (!popUp) _window = window;
  // Set before the signals, so their listeners read the new name. A pop-up changes the name but
  // not _window.
  _windowState->SetCurrentWindowName(window->Name());
  _signalBus->fire(SignalActiveWindow{window}, _windowLayer);
  _signalBus->fire(SignalFocusWindow{window}, _windowLayer);
}

void WindowsController::OnBack() {
  if (_windowsStack.empty()) return;
  WindowPtr current = _windowsStack.back();
  // Refusal leaves the stack untouched; the loops in OnOpenRootWindow and ResetNow detect it by
  // the unchanged size.
  if (dynamic_cast<INoneBack*>(current.get())) return;
  if (auto* base = dynamic_cast<WindowBase*>(current.get()); base && !base->HasBack()) return;
  _windowsStack.pop_back();
  current->Back();
  _signalBus->fire(SignalCloseWindow{current}, _windowLayer);
  OpenPreviousWindows();
}

// Restores what the closed window covered. With stack A, P and base B closed, _window is still B
// while the first non-pop-up is A, so A and the shown pop-ups all get Back(). If a pop-up above P
// closed instead, A was never hidden and only P gets it.
void WindowsController::OpenPreviousWindows() {
  if (_windowsStack.empty()) return;
  auto previous = GetPreviouslyOpenedWindows();
  auto popups = GetPopupsOpened(previous);
  WindowPtr first = GetFirstWindow();
  WindowPtr base = _window;
  if (popups.empty() || first != base) {
    previous.back()->Back();
    _window = previous.back();
  }
  if (popups.empty()) {
    ActiveAndFocus(previous.back(), false);
    return;
  }
  WindowPtr top = popups.back();
  top->Back();
  if (first != base)
    for (size_t i = 0; i + 1 < popups.size(); ++i) popups[i]->Back();
  ActiveAndFocus(top, true);
}

// Runs from the top down to the nearest non-pop-up, inclusive. Stack A, P1, P2 gives P2, P1, A, so
// back() is the base.
std::vector<WindowPtr> WindowsController::GetPreviouslyOpenedWindows() const {
  std::vector<WindowPtr> out;
  for (auto it = _windowsStack.rbegin(); it != _windowsStack.rend(); ++it) {
    out.push_back(*it);
    if (!isPopUp(*it)) break;
  }
  return out;
}

std::vector<WindowPtr> WindowsController::GetPopupsOpened(const std::vector<WindowPtr>& windows) {
  std::vector<WindowPtr> pushed;
  for (auto& w : windows) {
    if (!isPopUp(w)) break;
    // The top pop-up is always taken; those below it only if INoneHidden, since the others were
    // hidden when a pop-up opened above them.
    if (pushed.empty() || isNoneHidden(w)) pushed.push_back(w);
  }
  // A stack enumerates the last pushed first.
  return {pushed.rbegin(), pushed.rend()};
}

WindowPtr WindowsController::GetFirstWindow() const {
  for (auto it = _windowsStack.rbegin(); it != _windowsStack.rend(); ++it)
    if (!isPopUp(*it)) return *it;
  return nullptr;
}

void WindowsController::OnOpenRootWindow(const SignalOpenRootWindow&) {
  // A top window that refuses back would otherwise keep this loop going for ever.
  while (_windowsStack.size() > 1) {
    size_t before = _windowsStack.size();
    // Called directly: going through Handle from inside an operation would only queue the back,
    // and the size would not change.
    OnBack();
    if (_windowsStack.size() == before) break;
  }
}

void WindowsController::Reset() {
  // When called during another operation this returns before the stack is emptied.
  Handle([this] { ResetNow(); });
}

void WindowsController::ResetNow() {
  while (!_windowsStack.empty()) {
    size_t before = _windowsStack.size();
    OnBack();
    if (_windowsStack.size() == before) {
      engine::log::warning("[WindowsController] Reset stopped: window '" + _windowsStack.back()->Name() +
                           "' refuses back");
      return;
    }
  }
  // OnBack leaves _window on the last closed base once the stack is empty, so it is released here.
  _window.reset();
}

}  // namespace simple_ui
