#pragma once
// Turns the enemies marked by fired triggers into activated ones and asks the level state to stop
// the knight, once per run however many triggers fired.
#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"

namespace ecs::game::systems::triggers {

class TriggerActivateSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void inject(entities::World& world) override;
  void run() override;

 private:
  entities::Filter<entities::Inc<components::EventTriggerActivateComponent, components::LinkComponent>> _events;
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>> _players;
  entities::Filter<entities::Inc<components::LevelStateComponent>> _levelStates;
  views::ILinkable* _playerView = nullptr;
  entities::Entity _eventEntity;
  bool cond = false;
};

}  // namespace ecs::game::systems::triggers
