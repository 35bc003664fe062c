#pragma once
// Turns a fighter marked for death into its death: an enemy's Death state, the knight's Death level
// state; the fighter is then dead for good.
#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"
#include "game/combat/views/fighter_views.hpp"

namespace ecs::game::systems::combat {

class DeathSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void inject(entities::World& world) override;
  void run() override;

 private:
  using Events = entities::Filter<entities::Inc<components::EventInitDeathComponent, components::LinkComponent>>;

  entities::World* _world = nullptr;
  Events _events;
  entities::Entity _eventEntity;
  views::ICanDie* _view = nullptr;
  views::ViewCaster<views::ICanDie> _asCanDie;
};

}  // namespace ecs::game::systems::combat
