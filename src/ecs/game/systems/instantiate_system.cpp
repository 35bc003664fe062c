/*
 * Ties a spawned view and its entity to each other; a null view is stored too.
 */
#include "ecs/game/systems/instantiate_system.hpp"

namespace ecs::game::systems {

void InstantiateSystem::Execute(entities::Entity entity) {
  views::ILinkable* view = _spawnService->Spawn(entity);
  if (view) view->Link(entity);
  entity.get<components::LinkComponent>().View = view;
}

}  // namespace ecs::game::systems
