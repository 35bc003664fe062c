#pragma once
// Tells an entity's availability listener when availability was added or removed.
#include "di/inject.hpp"
#include "ecs/core/event_components.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"

namespace ecs::game::systems {

class IsAvailableSetViewSystem
    : public core::ReactiveSystem<core::EventAddComponent<components::IsAvailableComponent>,
                                  core::EventRemoveComponent<components::IsAvailableComponent>> {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void Execute(entities::Entity entity, bool added) override;
};

}  // namespace ecs::game::systems
