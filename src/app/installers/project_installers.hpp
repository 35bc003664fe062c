#pragma once
// The project context: everything that lives for the whole run. assets/ProjectContext.json lists
//   {"type": "ProjectInstaller"}, {"type": "ProjectPrefabsInstaller"}, {"type": "ProjectUiPrefabInstaller"},
//   {"type": "SimpleUiInstaller", "windowLayer": 1}, and the signal, audio, analytics, helper and
//   preference store installers.
// ProjectPrefabsInstaller reads "prefabs", "audio", "fxs", "commonParams", "gameConfig" (asset paths);
// ProjectUiPrefabInstaller reads "canvas" and "blackScreen" (template paths).
#include <filesystem>
#include <optional>
#include <string>

#include "di/installer.hpp"
#include "engine/core/assets.hpp"

namespace runtime::installers {

// The game's configuration asset; it holds nothing yet.
class IGameConfig {
 public:
  virtual ~IGameConfig() = default;
};
class GameConfig final : public engine::Asset, public IGameConfig {
 public:
  static constexpr const char* TypeName = "GameConfig";
};

class ProjectInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "ProjectInstaller";
  ProjectInstaller() = default;
  explicit ProjectInstaller(std::filesystem::path dataDirectory) : _dataDirectory(std::move(dataDirectory)) {}
  void install(di::Container& c) override;

 private:
  std::optional<std::filesystem::path> _dataDirectory;
};

// The player's progress record and its service.
struct CommonPlayerDataInstaller {
  static void InstallServices(di::Container& c, const std::filesystem::path& dataDirectory);
};

class ProjectPrefabsInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "ProjectPrefabsInstaller";
  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

 private:
  std::string _prefabs = "data/PrefabsBase";
  std::string _audio = "data/AudioBase";
  std::string _fxs = "data/FxBase";
  std::string _commonParams = "data/CommonParamsBase";
  std::string _gameConfig = "data/GameConfig";
};

class ProjectUiPrefabInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "ProjectUiPrefabInstaller";
  static constexpr int CAMERA_DEPTH = 10;
  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

 private:
  std::string _canvas = "ui/CameraCanvas";
  std::string _blackScreen = "ui/BlackScreen";
};

// Registers the project context's installers and the GameConfig asset by name (once).
void registerProjectContextTypes();

}  // namespace runtime::installers
