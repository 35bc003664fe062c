#pragma once
// Project-context bindings of the level snapshot: its background storage object for "gameState",
// GameStateService and GameDataManager. Goes with the PersistenceInstaller.
//   {"type": "GameStateInstaller"}
#include <filesystem>
#include <optional>

#include "di/installer.hpp"

namespace ecs::save {

class GameStateInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "GameStateInstaller";

  GameStateInstaller() = default;
  explicit GameStateInstaller(std::filesystem::path dataDirectory) : _dataDirectory(std::move(dataDirectory)) {}

  void install(di::Container& c) override;

 private:
  std::optional<std::filesystem::path> _dataDirectory;
};

// The snapshot's systems in their rows and the installer by name; idempotent.
void registerSaveTypes();

}  // namespace ecs::save
