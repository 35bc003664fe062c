#pragma once
// Project-context bindings of the storage objects and the player data services. The level snapshot
// (its record type lives with the entity world) is bound by BindGameState<TState>.
//   {"type": "PersistenceInstaller"}
#include <filesystem>
#include <optional>
#include <string>

#include "di/container.hpp"
#include "di/installer.hpp"
#include "engine/core/app.hpp"
#include "persistence/services/game_data_manager.hpp"
#include "persistence/services/game_state_service.hpp"
#include "persistence/services/storage_executors.hpp"

namespace orb_utils::dao {

class PersistenceInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "PersistenceInstaller";

  PersistenceInstaller() = default;
  explicit PersistenceInstaller(std::filesystem::path dataDirectory) : _dataDirectory(std::move(dataDirectory)) {}

  void install(di::Container& c) override;

  // The executors (once per container), then the snapshot's storage object for "gameState", its
  // service and the game data manager.
  template <class TState>
  static void BindGameState(di::Container& c, const std::filesystem::path& dataDirectory);

  static void BindExecutors(di::Container& c);
  std::filesystem::path DataDirectory() const {
    return _dataDirectory ? *_dataDirectory : engine::Application::persistentDataPath();
  }

 private:
  std::optional<std::filesystem::path> _dataDirectory;
};

// Registers this installer and PreferenceStoreInstaller by name, and the "PlayerSettingsBase" asset; idempotent.
void registerPersistenceTypes();

template <class TState>
void PersistenceInstaller::BindGameState(di::Container& c, const std::filesystem::path& dataDirectory) {
  using Service = runtime::services::game_state::impl::GameStateService<TState>;
  using Manager = runtime::services::game_data::impl::GameDataManager<TState>;
  BindExecutors(c);
  c.bind<IDao<TState>>()
      .fromMethod([dataDirectory](di::Container& in) -> std::shared_ptr<IDao<TState>> {
        return MakeThreadedDao<TState>(in.resolve<StorageExecutors>(), "gameState", dataDirectory);
      })
      .asSingle()
      .template whenInjectedInto<Service>();
  c.bindInterfacesAndSelfTo<Service>().asSingle().nonLazy();
  c.bindInterfacesAndSelfTo<Manager>().asSingle();
}

}  // namespace orb_utils::dao
