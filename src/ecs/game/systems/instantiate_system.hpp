/*
 * Reacts to the event that a PrefabComponent was added. The base class walks the entities that
 * carry the event, calls Execute for each and then deletes it, so one event leads to one spawn.
 */
#pragma once
// Spawns, links and stores the view of every entity that just got its PrefabComponent.
#include <memory>

#include "di/inject.hpp"
#include "ecs/core/event_components.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/services/spawn_service.hpp"

namespace ecs::game::systems {

class InstantiateSystem : public core::ReactiveSystem<core::EventAddComponent<components::PrefabComponent>> {
 public:
  using SpawnServiceType = services::ISpawnService<entities::Entity, views::ILinkable>;
  using Inject = di::Inject<SpawnServiceType>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  // The service is shared, so it lives at least as long as this system.
  explicit InstantiateSystem(std::shared_ptr<SpawnServiceType> spawnService) : _spawnService(std::move(spawnService)) {}

  void Execute(entities::Entity entity) override;

 private:
  std::shared_ptr<SpawnServiceType> _spawnService;
};

}  // namespace ecs::game::systems
