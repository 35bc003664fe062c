#pragma once
// A plain element marker for layouts: makes a control (a button, a label) findable by name inside its
// window. Highlighting selects the control on the object, if it has one; resetting drops that selection.
#include <string>

#include "simple_ui/abstracts/ui_element.hpp"

namespace simple_ui::abstracts {

class NamedUiElement : public UiElementView {
 public:
  static constexpr const char* TypeName = "NamedUiElement";
  std::string elementName;  // empty: the object's name

  const std::string& Name() const override { return elementName.empty() ? object().name() : elementName; }
  void Highlight() override;
  void Reset() override;
};

}  // namespace simple_ui::abstracts
