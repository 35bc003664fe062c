#pragma once
// Writes the level snapshot: every entity with an identifier that is still in play, in filter order,
// the knight placed where its view stands, then a background save.
#include <memory>

#include "di/inject.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/save/game_state.hpp"
#include "persistence/services/game_state_service.hpp"

namespace ecs::utils {
class ScreenVariables;
}

namespace ecs::game::systems {

class SaveGameSystem : public core::ReactiveSystem<components::SaveGameEventComponent> {
 public:
  using GameState = runtime::services::game_state::data::GameState;
  using GameStateServiceType = runtime::services::game_state::IGameStateService<GameState>;
  using Inject = di::Inject<GameStateServiceType, di::Opt<utils::ScreenVariables>>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  SaveGameSystem(std::shared_ptr<GameStateServiceType> gameState, std::shared_ptr<utils::ScreenVariables> screenVariables)
      : _gameState(std::move(gameState)), _screenVariables(std::move(screenVariables)) {}

  void Execute(entities::Entity entity) override;

 protected:
  void InjectFilters(entities::World& world) override { _saved = world.filter<entities::Inc<components::UIdComponent>>(); }

 private:
  std::shared_ptr<GameStateServiceType> _gameState;
  std::shared_ptr<utils::ScreenVariables> _screenVariables;
  entities::Filter<entities::Inc<components::UIdComponent>> _saved;
};

}  // namespace ecs::game::systems
