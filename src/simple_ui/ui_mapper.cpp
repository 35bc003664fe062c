/*
 * Finds an element of the active window from a "window.element" path and highlights it, resets it
 * or returns its id. The signal for a newly active window replaces a snapshot of its elements,
 * keyed by name, and look-ups read that snapshot until the next signal or a Refresh. The snapshot
 * stores plain element pointers, paired with a lifetime token where the element is an engine
 * component, so that a destroyed one can be recognised.
 */
#include "simple_ui/ui_mapper.hpp"

#include <stdexcept>

#include "engine/core/log.hpp"
#include "simple_ui/signals/window_signals.hpp"

namespace simple_ui {

// Only an element that is also an engine component can be tracked; for others Get() returns the
// pointer unchecked, so they must outlive the snapshot.
ElementData::ElementData(abstracts::IUiElement* element) : Name(element->Name()), Element(element) {
  if (auto* c = dynamic_cast<engine::Component*>(element)) {
    _life = c->lifetime();
    _tracked = true;
  }
}

abstracts::IUiElement* ElementData::Get() const { return _tracked && _life.expired() ? nullptr : Element; }

// Empty pieces are skipped, so "menu..buy" is accepted like "menu.buy", while "menu" and
// "menu.buy.now" throw because they give one and three pieces.
Path::Path(const std::string& pathToElement) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= pathToElement.size()) {
    size_t dot = pathToElement.find('.', start);
    // The end of the string acts as a final dot. For "menu.buy" the second piece ends at 8, start
    // becomes 9, and the loop stops.
    if (dot == std::string::npos) dot = pathToElement.size();
    if (dot > start) pieces.push_back(pathToElement.substr(start, dot - start));
    start = dot + 1;
  }
  if (pieces.size() != 2) throw std::invalid_argument("[Path] Path to element not correct: " + pathToElement);
  Window = pieces[0];
  Element = pieces[1];
}

WindowData::WindowData(std::string name, const std::vector<abstracts::IUiElement*>& elements) : _name(std::move(name)) {
  for (auto* e : elements) {
    if (!e) continue;
    ElementData data(e);
    // Copied first because `data` is moved from in the next statement, and the error message still
    // needs the name.
    std::string key = data.Name;
    if (!_elements.emplace(key, std::move(data)).second)
      throw std::invalid_argument("[WindowData] Window '" + _name + "' has two elements named '" + key + "'");
  }
}

const ElementData& WindowData::GetElement(const std::string& name) const {
  auto it = _elements.find(name);
  if (it == _elements.end())
    throw std::out_of_range("[WindowData] Window '" + _name + "' has no element named '" + name + "'");
  return it->second;
}

void UiMapperManager::initialize() {
  _signalBus
      ->subscribe<signals::SignalActiveWindow>(
          [this](const signals::SignalActiveWindow& s) {
            // A signal without a window keeps the previous snapshot in place.
            if (!s.Window) return;
            _window = s.Window;
            _windowData = std::make_unique<WindowData>(s.Window->Name(), s.Window->GetUiElements());
          },
          _windowLayer)
      .addTo(_disposables);
}

void UiMapperManager::Refresh() {
  // Picks up elements added or removed since the window became active. If the window is gone, the
  // old snapshot stays.
  if (auto window = _window.lock()) _windowData = std::make_unique<WindowData>(window->Name(), window->GetUiElements());
}

abstracts::IUiElement* UiMapperManager::FindElement(const std::string& pathToElement) {
  Path path(pathToElement);
  if (!_windowData || _windowData->Name() != path.Window) {
    engine::log::warning("[UiMapperManager] Window '" + path.Window + "' is not the active window; '" +
                         pathToElement + "' is ignored");
    return nullptr;
  }
  // A name unknown to the active window throws from GetElement, whereas an inactive window or a
  // destroyed element gives a warning and null.
  auto* element = _windowData->GetElement(path.Element).Get();
  if (!element) engine::log::warning("[UiMapperManager] Element '" + pathToElement + "' is destroyed");
  return element;
}

void UiMapperManager::Highlight(const std::string& pathToElement) {
  if (auto* e = FindElement(pathToElement)) e->Highlight();
}

void UiMapperManager::Reset(const std::string& pathToElement) {
  if (auto* e = FindElement(pathToElement)) e->Reset();
}

int UiMapperManager::GetElementId(const std::string& pathToElement) {
  auto* e = FindElement(pathToElement);
  return e ? e->Id() : NO_ELEMENT_ID;
}

}  // namespace simple_ui
