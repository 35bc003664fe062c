#pragma once
// Ends a level once: Complete throws confetti and opens the level complete screen; Lose swings the
// camera to the knight's death view and opens the game over screen at once. Other stage changes
// pass by. Either end removes the level's snapshot: there is nothing left to resume.
#include <memory>

#include "di/inject.hpp"
#include "di/signal_bus.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/save/game_state.hpp"
#include "persistence/services/game_state_service.hpp"

namespace ecs::game::systems {

class LevelEndSystem : public core::ReactiveSystem<components::ChangeStageComponent> {
 public:
  static constexpr const char* CONFETTI = "ConfettiShower";
  static constexpr float CONFETTI_LIFE = 15.f;
  static constexpr float DEATH_CAMERA_TIME = 1.2f;

  using GameStateService =
      runtime::services::game_state::IGameStateService<runtime::services::game_state::data::GameState>;
  using Inject = di::Inject<di::SignalBus, di::Opt<GameStateService>>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  explicit LevelEndSystem(std::shared_ptr<di::SignalBus> signalBus, std::shared_ptr<GameStateService> gameState = nullptr)
      : _signalBus(std::move(signalBus)), _gameState(std::move(gameState)) {}

  void Execute(entities::Entity entity) override;
  bool DeleteEvent() const override { return false; }
  bool Disabled() const { return _disable; }

 protected:
  void InjectFilters(entities::World& world) override {
    _cameras = world.filter<entities::Inc<components::CameraComponent, components::LinkComponent>>();
    _player = world.filter<entities::Inc<components::PlayerComponent, components::LinkComponent>>();
  }

 private:
  void HandleLevelComplete();
  void HandleLevelLose();
  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<GameStateService> _gameState;
  bool _disable = false;
  entities::Filter<entities::Inc<components::CameraComponent, components::LinkComponent>> _cameras;
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>> _player;
};

}  // namespace ecs::game::systems
