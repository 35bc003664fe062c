#pragma once
// UI elements that can be found by name inside the active window (highlighting, pointer filters).
#include <string>

#include "engine/core/object.hpp"

namespace simple_ui::abstracts {

class IUiElement {
 public:
  virtual ~IUiElement() = default;
  virtual const std::string& Name() const = 0;
  virtual int Id() const = 0;
  virtual void Highlight() = 0;
  virtual void Reset() = 0;
};

// An element component: its id is its object's instance id, the number the pointer filter compares.
class UiElementView : public engine::Component, public IUiElement {
 public:
  int Id() const override { return object().instanceId(); }
};

// State queries; declared for callers that only read.
class IUiState {
 public:
  virtual ~IUiState() = default;
  virtual bool IsActive() const = 0;
  virtual bool InFocus() const = 0;
};

}  // namespace simple_ui::abstracts

namespace engine::ui {
class Selectable;
}

namespace simple_ui::abstracts {
// A controller whose window should give keyboard or pad focus to this control when focused.
class IDefaultSelectable {
 public:
  virtual ~IDefaultSelectable() = default;
  virtual engine::ui::Selectable* DefaultSelectable() = 0;
};
}  // namespace simple_ui::abstracts
