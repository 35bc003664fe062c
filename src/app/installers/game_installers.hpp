#pragma once
// The game context of a level scene. The scene holds its canvas (an instance of ui/GameCanvas, with
// the GameCamera under it) and lists, after EcsInstaller and the level's run services:
//   {"type": "SimpleUiInstaller", "windowLayer": 0},
//   {"type": "GameInstaller"},
//   {"type": "GameUiPrefabInstaller", "canvas": {"ref": <canvas id>}}
// GameUiPrefabInstaller makes every screen of the level under that canvas from its template (fields
// "inGameMenu", "focus", "consent", "touchpad", "gameOver", "levelComplete", "inGameButtons",
// "startToPlay" override the template paths).
#include <memory>
#include <string>

#include "di/inject.hpp"
#include "di/installer.hpp"
#include "di/lifecycle.hpp"

namespace engine {
class Transform;
}
namespace entities {
class World;
}
namespace game::combat {
class ITouchpadViewController;
}

namespace runtime::installers {

enum class ECameraType { GameCamera = 0, ProjectCamera = 1 };

// The level's windows and its initializer.
class GameInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "GameInstaller";
  // After the entity world's bootstrap, which builds the level's entities.
  static constexpr int INITIALIZER_ORDER = 100;
  void install(di::Container& c) override;
};

class GameUiPrefabInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "GameUiPrefabInstaller";
  static constexpr const char* CAMERA_NAME = "GameCamera";
  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

 private:
  engine::Transform* _canvas = nullptr;
  std::string _inGameMenu = "ui/InGameMenu";
  std::string _focus = "ui/FocusView";
  std::string _consent = "ui/ConsentPopUp";
  std::string _touchpad = "ui/Touchpad";
  std::string _gameOver = "ui/GameOver";
  std::string _levelComplete = "ui/LevelComplete";
  std::string _inGameButtons = "ui/InGameButtons";
  std::string _startToPlay = "ui/StartToPlay";
  std::string _settings = "ui/Settings";
};

// Sets the UI initializables up, marks the level start and lets the touchpad take input.
class GameInitializer : public di::IInitializable {
 public:
  using Inject = di::Inject<di::Container, entities::World, ::game::combat::ITouchpadViewController>;
  GameInitializer(di::Container& container, std::shared_ptr<entities::World> world,
                  std::shared_ptr<::game::combat::ITouchpadViewController> touchpad)
      : _container(&container), _world(std::move(world)), _touchpad(std::move(touchpad)) {}
  void initialize() override;

 private:
  di::Container* _container;
  std::shared_ptr<entities::World> _world;
  std::shared_ptr<::game::combat::ITouchpadViewController> _touchpad;
};

// Registers the game context's installers by name (once).
void registerGameContextTypes();

}  // namespace runtime::installers
