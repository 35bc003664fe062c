#pragma once
// Wiring of the armory: the service in each scene that needs it (over the project's player data),
// the window and its view in the main menu, the knight's looks in a level.
#include <functional>
#include <string>

#include "di/container.hpp"
#include "game/screens/armory/armory.hpp"
#include "game/screens/armory/armory_window.hpp"
#include "game/screens/armory/knight_looks.hpp"
#include "simple_ui/ui_bind_extensions.hpp"

namespace runtime::game::armory {

constexpr const char* ARMORY_TEMPLATE = "ui/Armory";

inline void BindArmoryService(di::Container& c) {
  if (!c.hasBinding<IArmoryService>()) c.bindInterfacesTo<ArmoryService>().asSingle();
}

inline void BindArmoryWindow(di::Container& c) {
  BindArmoryService(c);
  c.bindInterfacesAndSelfTo<ui::windows::ArmoryWindow>().asSingle();
}

inline void BindArmoryView(di::Container& c, const std::string& viewTemplate, engine::Transform* canvas) {
  simple_ui::UiBindExtensions::BindUiView<ui::windows::ArmoryController, ui::windows::ArmoryView>(
      c, viewTemplate, canvas, std::function<void(engine::Object&)>(), false);
}

inline void BindKnightLooks(di::Container& c) {
  BindArmoryService(c);
  c.bindInterfacesTo<KnightLooks>().asSingle();
}

}  // namespace runtime::game::armory
