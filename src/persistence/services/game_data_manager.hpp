/*
 * Answers whether there is a snapshot to continue from, and clears the snapshot and the player's
 * progress. The manager keeps no data of its own: it forwards to the two services, which own the
 * cached records and their storage. Removal replaces or drops those cached records, so callers
 * should fetch the data again rather than keep a reference from an earlier GetData.
 */
#pragma once
// "New game" checks and removals over the snapshot and the player's progress.
#include <memory>

#include "di/inject.hpp"
#include "persistence/common_player_data.hpp"
#include "persistence/services/common_player_data_service.hpp"
#include "persistence/services/game_state_service.hpp"

namespace runtime::services::game_data {

// Not a template, so callers can use it without knowing the snapshot's record type.
class IGameDataManager {
 public:
  virtual ~IGameDataManager() = default;
  virtual bool NewGame() = 0;
  virtual void RemoveAllData() = 0;
  virtual void RemoveCollectableData() = 0;
  virtual void RemoveNonCollectableData() = 0;
  virtual void RemoveLiveGameState() = 0;
};

namespace impl {

// TState is the snapshot record: it holds its entities in a list member `SaveState`.
template <class TState>
class GameDataManager final : public IGameDataManager {
 public:
  using GameStateServiceType = game_state::IGameStateService<TState>;
  using PlayerDataServiceType = common_player_data::ICommonPlayerDataService<common_player_data::data::CommonPlayerData>;
  using Interfaces = di::Interfaces<IGameDataManager>;
  using Inject = di::Inject<GameStateServiceType, PlayerDataServiceType>;

  GameDataManager(std::shared_ptr<GameStateServiceType> gameState, std::shared_ptr<PlayerDataServiceType> playerData)
      : _gameState(std::move(gameState)), _commonPlayerDataService(std::move(playerData)) {}

  // Judged by the entity list alone: a new empty record counts as a new game whatever progress the
  // player has.
  bool NewGame() override { return _gameState->GetData().SaveState.empty(); }
  void RemoveAllData() override {
    _gameState->Remove();
    _commonPlayerDataService->Remove();
  }
  void RemoveCollectableData() override {}
  void RemoveNonCollectableData() override {
    _commonPlayerDataService->Remove();
    _gameState->Remove();
  }
  // Empties just the entity list and saves the result, so the snapshot's other fields and the
  // player's progress survive, unlike with the full removals.
  void RemoveLiveGameState() override {
    _gameState->GetData().SaveState = {};
    _gameState->Save();
  }

 private:
  std::shared_ptr<GameStateServiceType> _gameState;
  std::shared_ptr<PlayerDataServiceType> _commonPlayerDataService;
};

}  // namespace impl
}  // namespace runtime::services::game_data
