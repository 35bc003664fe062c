#pragma once
// Marks an entity destroyed once its delay has passed; it goes with its timer.
#include "di/inject.hpp"
#include "ecs/core/elapsed_time_system.hpp"
#include "ecs/game/components/components.hpp"

namespace ecs::game::systems::game_cycle {

class DelayCleanUpSystem : public core::ElapsedTimeSystem<components::IsDelayCleanUpComponent> {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void Execute(entities::Entity entity) override {
    const float elapsed = entity.get<core::ElapsedTimeComponent<components::IsDelayCleanUpComponent>>().Value;
    if (elapsed > entity.get<components::IsDelayCleanUpComponent>().Delay) entity.get<components::IsDestroyedComponent>();
  }
};

}  // namespace ecs::game::systems::game_cycle
