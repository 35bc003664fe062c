#pragma once
// The linked view of a fighter as one of its contracts, or null with an error naming the reporter
// (no view, or a view of another kind).
#include <string>

#include "di/type_name.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"
#include "engine/core/log.hpp"

namespace ecs::game::systems::combat {

// Out of the walks that look views up for every fighter, so that their loops stay small.
[[gnu::noinline, gnu::cold]] inline void ReportFighterView(entities::Entity entity, bool linked,
                                                           const std::string& contract, const char* reporter) {
  engine::log::error(std::string("[") + reporter + "] Entity " + std::to_string(entity.id) +
                     (linked ? " has a view that is not " + contract : std::string(" has no view")) + "; skipped");
}

template <class T>
T* FighterViewAs(views::ViewCaster<T>& cast, entities::Entity entity, views::ILinkable* linked, const char* reporter) {
  T* view = cast(linked);
  if (!view) [[unlikely]]
    ReportFighterView(entity, linked != nullptr, di::typeName<T>(), reporter);
  return view;
}

}  // namespace ecs::game::systems::combat
