#pragma once
// Pauses views that can pause when the Pause stage is requested, and resumes them for any other.
// Game time stops in Pause (time scale 0) and runs again for any other stage and when the level's
// systems end, so a level left from its pause menu never leaves the next scene frozen.
#include "di/inject.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"

namespace ecs::game::systems::game_cycle {

class GamePauseSystem : public core::ReactiveSystem<components::ChangeStageComponent>, public entities::IDestroySystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  bool DeleteEvent() const override { return false; }
  void Execute(entities::Entity entity) override;
  void destroy() override;

 protected:
  void InjectFilters(entities::World& world) override {
    _links = world.filter<entities::Inc<components::LinkComponent>>();
  }

 private:
  entities::Filter<entities::Inc<components::LinkComponent>> _links;
};

}  // namespace ecs::game::systems::game_cycle
