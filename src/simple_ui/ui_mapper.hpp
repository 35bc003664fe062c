#pragma once
// Look-up of UI elements of the active window by a path "Window.Element".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "reactive/disposable.hpp"
#include "simple_ui/abstracts/ui_element.hpp"
#include "simple_ui/e_window_layer.hpp"

namespace simple_ui::abstracts {
class IWindow;
}

namespace simple_ui {

struct ElementData {
  explicit ElementData(abstracts::IUiElement* element);
  std::string Name;
  abstracts::IUiElement* Element;
  // Null once the element's component is gone.
  abstracts::IUiElement* Get() const;

 private:
  std::weak_ptr<engine::LifeToken> _life;
  bool _tracked = false;
};

struct Path {
  // Raises "[Path] Path to element not correct: " + text unless the text is exactly two names around a ".".
  explicit Path(const std::string& pathToElement);
  std::string Window;
  std::string Element;
};

class WindowData {
 public:
  // Two elements of the same name raise.
  WindowData(std::string name, const std::vector<abstracts::IUiElement*>& elements);
  const std::string& Name() const { return _name; }
  // Raises for a name that is not stored.
  const ElementData& GetElement(const std::string& name) const;

 private:
  std::string _name;
  std::map<std::string, ElementData, std::less<>> _elements;
};

class UiMapperManager : public di::IInitializable, public di::IDisposable {
 public:
  static constexpr const char* TypeName = "UiMapperManager";
  static constexpr int NO_ELEMENT_ID = 0;  // no live object has this instance id
  using Inject = di::Inject<di::SignalBus, EWindowLayer>;

  UiMapperManager(std::shared_ptr<di::SignalBus> signalBus, EWindowLayer windowLayer)
      : _signalBus(std::move(signalBus)), _windowLayer(windowLayer) {}

  void initialize() override;
  void dispose() override { _disposables.dispose(); }

  // A path into a window that is not the active one does nothing but warn.
  void Highlight(const std::string& pathToElement);
  void Reset(const std::string& pathToElement);
  int GetElementId(const std::string& pathToElement);
  const WindowData* GetWindowData() const { return _windowData.get(); }
  // Maps the active window's elements again: a pop-up's view comes alive after its window opened.
  void Refresh();

 private:
  abstracts::IUiElement* FindElement(const std::string& pathToElement);

  std::shared_ptr<di::SignalBus> _signalBus;
  EWindowLayer _windowLayer;
  rx::CompositeDisposable _disposables;
  std::unique_ptr<WindowData> _windowData;
  std::weak_ptr<abstracts::IWindow> _window;
};

}  // namespace simple_ui
