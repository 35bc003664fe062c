#pragma once
// Starts a level until the level start and HUD arrive: stage Play, every fighter's health, the knight
// at "PlayerStart" with the camera on it, walking to "PlayerFinish" and crossing links by the game's
// own systems. Sits in the level-start row only while that row is empty.
#include <memory>

#include "di/inject.hpp"
#include "di/signal_bus.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/screen_variables.hpp"

namespace ecs::game::systems::combat {

class LevelStartStep : public core::ReactiveSystem<components::EventLevelStartComponent> {
 public:
  using Inject = di::Inject<utils::ScreenVariables, di::Opt<di::SignalBus>>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  LevelStartStep(std::shared_ptr<utils::ScreenVariables> screenVariables, std::shared_ptr<di::SignalBus> signalBus)
      : _screenVariables(std::move(screenVariables)), _signalBus(std::move(signalBus)) {}

  void Execute(entities::Entity entity) override;

 protected:
  void InjectFilters(entities::World& world) override {
    _player = world.filter<entities::Inc<components::PlayerComponent, components::LinkComponent>>();
    _camera = world.filter<entities::Inc<components::CameraComponent, components::LinkComponent>>();
    _npcs = world.filter<entities::Inc<components::NpcComponent, components::LinkComponent>>();
  }

 private:
  const engine::Transform* Point(const char* key) const;

  std::shared_ptr<utils::ScreenVariables> _screenVariables;
  std::shared_ptr<di::SignalBus> _signalBus;
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>> _player;
  entities::Filter<entities::Inc<components::CameraComponent, components::LinkComponent>> _camera;
  entities::Filter<entities::Inc<components::NpcComponent, components::LinkComponent>> _npcs;
};

}  // namespace ecs::game::systems::combat
