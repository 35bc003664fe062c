/*
 * Binds the level snapshot's storage and service into a container, and puts the systems that
 * restore and save it into the system table.
 */
#include "ecs/save/game_state_installer.hpp"

#include "ecs/core/system_table.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/save/game_initialize_system.hpp"
#include "ecs/save/game_state.hpp"
#include "ecs/save/save_game_system.hpp"
#include "engine/core/app.hpp"
#include "persistence/services/persistence_installer.hpp"

namespace ecs::save {

void GameStateInstaller::install(di::Container& c) {
  // A directory passed to the constructor wins; without one the application's persistent data path
  // is used.
  orb_utils::dao::PersistenceInstaller::BindGameState<runtime::services::game_state::data::GameState>(
      c, _dataDirectory ? *_dataDirectory : engine::Application::persistentDataPath());
}

void registerSaveTypes() {
  using core::ESystemRow;
  using core::SystemTable;
  SystemTable::SetSystem<game::systems::GameInitializeSystem>(ESystemRow::GameInitializeSystem);
  SystemTable::SetSystem<game::systems::SaveGameSystem>(ESystemRow::SaveGameSystem);
  auto& installers = di::InstallerRegistry::instance();
  // The check keeps a repeated call from adding the same name twice.
  if (!installers.has(GameStateInstaller::TypeName)) installers.add<GameStateInstaller>(GameStateInstaller::TypeName);
  orb_utils::dao::registerPersistenceTypes();
}

}  // namespace ecs::save
