#pragma once
// Builds the level's entities at the systems group's initialisation: from the snapshot of this level
// when there is one that fits the scene (and, where a resume gate is bound, the player chose to
// resume it), else from the scene.
#include <memory>
#include <string>

#include "di/inject.hpp"
#include "ecs/save/game_state.hpp"
#include "ecs/save/resume_gate.hpp"
#include "entities/systems.hpp"
#include "persistence/services/game_state_service.hpp"

namespace ecs::utils {
class ScreenVariables;
}

namespace ecs::game::systems {

class GameInitializeSystem : public entities::IInitSystem {
 public:
  using GameState = runtime::services::game_state::data::GameState;
  using GameStateServiceType = runtime::services::game_state::IGameStateService<GameState>;
  using Inject = di::Inject<GameStateServiceType, di::Opt<utils::ScreenVariables>, di::Opt<save::ResumeGate>>;
  using Interfaces = di::Interfaces<entities::IInitSystem, entities::ISystem>;

  GameInitializeSystem(std::shared_ptr<GameStateServiceType> gameState,
                       std::shared_ptr<utils::ScreenVariables> screenVariables,
                       std::shared_ptr<save::ResumeGate> resumeGate = nullptr)
      : _gameState(std::move(gameState)),
        _screenVariables(std::move(screenVariables)),
        _resumeGate(std::move(resumeGate)) {}

  void inject(entities::World& world) override { _world = &world; }
  void init() override;

  // True when the level came from the snapshot.
  bool Restored() const { return _restored; }

 private:
  // A snapshot taken in this level's scene is waiting, and the player chose to resume it.
  bool HasSnapshotOfThisLevel();
  // The snapshot was written by a later build.
  bool FromLaterVersion();
  // Lays the snapshot over the scene's entities; false (with them left as built and the reason in
  // `misfit`) when it does not fit the scene.
  bool Restore(const GameState& state, std::string& misfit);

  std::shared_ptr<GameStateServiceType> _gameState;
  std::shared_ptr<utils::ScreenVariables> _screenVariables;
  std::shared_ptr<save::ResumeGate> _resumeGate;
  entities::World* _world = nullptr;
  bool _restored = false;
};

}  // namespace ecs::game::systems
