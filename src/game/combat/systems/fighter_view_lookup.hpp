#pragma once
// The linked view of a fighter as one of its contracts, or null with an error naming the reporter
// (no view, or a view of another kind).
#include <string>

#include "di/type_name.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"
#include "engine/core/log.hpp"

namespace ecs::game::systems::combat {

template <class T>
T* FighterViewAs(views::ViewCaster<T>& cast, entities::Entity entity, views::ILinkable* linked, const char* reporter) {
  T* view = cast(linked);
  if (!view) {
    engine::log::error(std::string("[") + reporter + "] Entity " + std::to_string(entity.id) +
                       (linked ? " has a view that is not " + di::typeName<T>() : std::string(" has no view")) +
                       "; skipped");
  }
  return view;
}

}  // namespace ecs::game::systems::combat
