/*
 * Moves the event system's selection onto the element's object and off it again; without a current
 * event system neither call does anything.
 */
#include "simple_ui/abstracts/named_ui_element.hpp"

#include "engine/ui/event_system.hpp"
#include "engine/ui/selectable.hpp"

namespace simple_ui::abstracts {

void NamedUiElement::Highlight() {
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (events && object().getComponent<engine::ui::Selectable>()) events->setSelectedGameObject(&object());
}

void NamedUiElement::Reset() {
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  // A selection that has moved on to another object is left alone.
  if (events && events->currentSelectedGameObject() == &object()) events->setSelectedGameObject(nullptr);
}

}  // namespace simple_ui::abstracts
