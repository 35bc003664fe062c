/*
 * Copies the requested stage into the entity's GameStageComponent, which GameTimerSystem reads to
 * decide whether the clock runs. The base class then deletes the request, so systems that need it
 * must sit in earlier rows.
 */
#pragma once
// Applies a requested game stage; the request is deleted afterwards.
#include "di/inject.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"

namespace ecs::game::systems::game_cycle {

class GameStageSystem : public core::ReactiveSystem<components::ChangeStageComponent> {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void Execute(entities::Entity entity) override {
    const components::EGameStage requested = entity.get<components::ChangeStageComponent>().Value;
    entity.get<components::GameStageComponent>().Value = requested;
  }
};

}  // namespace ecs::game::systems::game_cycle
