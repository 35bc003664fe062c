/*
 * Remembers which control was last selected in a window and selects it again when the window gains
 * focus. Selection changes arrive through an event shared by all custom selectables and are filed
 * under the name of the current window; focus signals arrive on the bus for this layer and lead to
 * a look-up by the window's name. Two maps with the same keys hold the last and the default
 * control, both weakly, so a destroyed control reads as null.
 */
#include "simple_ui/selectables/selectable_mapper.hpp"

#include <stdexcept>

#include "simple_ui/selectables/custom_selectable.hpp"

namespace simple_ui::selectables {

using engine::ui::Selectable;

UiSelectableMapperManager::UiSelectableMapperManager(std::shared_ptr<di::SignalBus> signalBus, di::Container& container,
                                                     EWindowLayer windowLayer, std::shared_ptr<WindowState> windowState)
    : _windowState(std::move(windowState)),
      _signalBus(std::move(signalBus)),
      _container(&container),
      _windowLayer(windowLayer) {}

void UiSelectableMapperManager::initialize() {
  _signalBus
      ->subscribe<signals::SignalFocusWindow>(
          [this](const signals::SignalFocusWindow& s) { GetSelectableForFocusWindow(s); }, _windowLayer)
      .addTo(_disposables);
  _changeSelectId = CustomSelectable::OnChangeSelect().subscribe([this](CustomSelectable* c) { ChangeSelectable(c); });
}

void UiSelectableMapperManager::dispose() {
  // The event is reached without an instance and can outlive this object, so the handler that
  // captured `this` has to be removed. Zero stands for no subscription, which makes a second call
  // skip this step.
  if (_changeSelectId) CustomSelectable::OnChangeSelect().unsubscribe(_changeSelectId);
  _changeSelectId = 0;
  _disposables.dispose();
}

void UiSelectableMapperManager::Register(const std::string& name, Selectable* defaultSelectable) {
  // Checked before either map is touched, so a refused name leaves both as they were.
  if (_defaultSelectables.count(name) || _lastSelectables.count(name))
    throw std::invalid_argument("[UiSelectableMapperManager] Window '" + name + "' is registered already");
  _lastSelectables.emplace(name, defaultSelectable);
  _defaultSelectables.emplace(name, defaultSelectable);
}

void UiSelectableMapperManager::ChangeCurrent(const std::string& name, Selectable* selectable) {
  auto it = _lastSelectables.find(name);
  if (it == _lastSelectables.end()) throw std::invalid_argument("The Window(" + name + ") must be registered first");
  it->second = selectable;
}

void UiSelectableMapperManager::Unregister(const std::string& name) {
  _lastSelectables.erase(name);
  _defaultSelectables.erase(name);
}

Selectable* UiSelectableMapperManager::Get(const std::string& name) {
  auto it = _lastSelectables.find(name);
  if (it == _lastSelectables.end()) return nullptr;
  auto usable = [](Selectable* s) { return s && s->interactable(); };
  if (!usable(it->second.get())) {
    auto d = _defaultSelectables.find(name);
    // The fallback is stored, not just returned: if the last control B is switched off and default
    // A takes its place, A remains the answer after B is switched on again, until a new selection
    // is recorded.
    it->second = d != _defaultSelectables.end() ? d->second.get() : nullptr;
  }
  // The default may be gone or switched off too; then there is nothing to select.
  Selectable* s = it->second.get();
  return usable(s) ? s : nullptr;
}

void UiSelectableMapperManager::ChangeSelectable(CustomSelectable* control) {
  const std::string& current = _windowState->CurrentWindowName();
  // Selections can happen while no window is current or in a window that never registered;
  // ChangeCurrent would throw for those, so they are dropped here.
  if (current.empty() || !_lastSelectables.count(current)) return;
  ChangeCurrent(current, control);
}

void UiSelectableMapperManager::GetSelectableForFocusWindow(const signals::SignalFocusWindow& signal) {
  if (!signal.Window) return;
  Selectable* c = Get(signal.Window->Name());
  // With no usable control the present selection is left untouched.
  if (!c) return;
  c->select();
  engine::ui::BaseEventData none;
  c->onSelect(none);
}

}  // namespace simple_ui::selectables
