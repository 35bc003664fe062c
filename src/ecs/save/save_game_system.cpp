#include "ecs/save/save_game_system.hpp"

#include <vector>

#include "ecs/save/level_scene.hpp"
#include "engine/core/transform.hpp"

namespace ecs::game::systems {

using namespace components;

void SaveGameSystem::Execute(entities::Entity) {
  using runtime::services::game_state::data::SaveState;
  std::vector<SaveState> states;
  states.reserve(_saved.count());
  for (size_t i = 0, n = _saved.count(); i < n; ++i) {
    entities::Entity e = _saved.entity(i);
    // The fallen are not picked up again: a resumed level has them gone.
    if (e.has<DeadComponent>() || e.has<IsDestroyedComponent>()) continue;
    SaveState state;
    state.WriteState(e);
    // The knight is where its view stands, not where the level put it at the start.
    if (e.has<PlayerComponent>() && e.has<LinkComponent>())
      if (views::ILinkable* view = e.get<LinkComponent>().View) {
        state.Position = view->Transform().position();
        state.Rotation = view->Transform().rotation();
      }
    states.push_back(std::move(state));
  }
  GameState& data = _gameState->GetData();
  data.SaveState = std::move(states);
  data.Scene = save::LevelSceneName(_screenVariables);
  data.Version = GameState::CURRENT_VERSION;
  _gameState->Save();
}

}  // namespace ecs::game::systems
