#include "ecs/save/save_game_system.hpp"

#include <vector>

#include "ecs/save/level_scene.hpp"

namespace ecs::game::systems {

void SaveGameSystem::Execute(entities::Entity) {
  using runtime::services::game_state::data::SaveState;
  std::vector<SaveState> states;
  states.reserve(_saved.count());
  for (size_t i = 0, n = _saved.count(); i < n; ++i) {
    SaveState state;
    state.WriteState(_saved.entity(i));
    states.push_back(std::move(state));
  }
  GameState& data = _gameState->GetData();
  data.SaveState = std::move(states);
  data.Scene = save::LevelSceneName(_screenVariables);
  _gameState->Save();
}

}  // namespace ecs::game::systems
