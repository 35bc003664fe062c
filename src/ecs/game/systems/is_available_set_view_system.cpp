#include "ecs/game/systems/is_available_set_view_system.hpp"

namespace ecs::game::systems {

void IsAvailableSetViewSystem::Execute(entities::Entity entity, bool added) {
  // A copy: the callback may change the entity's components.
  const auto callback = entity.get<components::IsAvailableListenerComponent>().Value;
  if (callback) callback(added);
}

}  // namespace ecs::game::systems
