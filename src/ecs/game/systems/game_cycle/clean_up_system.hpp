#pragma once
// Destroys marked entities and their views at the end of the run.
#include "di/inject.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"

namespace ecs::game::systems::game_cycle {

class CleanUpSystem : public core::ReactiveSystem<components::IsDestroyedComponent> {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  // The flag goes with the entity.
  bool DeleteEvent() const override { return false; }
  void Execute(entities::Entity entity) override {
    if (entity.has<components::LinkComponent>())
      if (views::ILinkable* view = entity.get<components::LinkComponent>().View) view->DestroyObject();
    entity.destroy();
  }
};

}  // namespace ecs::game::systems::game_cycle
