#pragma once
// The level's touch input until the HUD window hosts it: a full-screen touchpad under the scene's
// canvas, and the initializer that sets the UI up and starts the level.
//   {"type": "LevelUiInstaller", "canvas": {"ref": 5}, "touchpad": "ui/Touchpad"}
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

class LevelUiInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "LevelUiInstaller";
  // After the entity world's bootstrap, which builds the level's entities.
  static constexpr int INITIALIZER_ORDER = 100;

  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

 private:
  engine::Transform* _canvas = nullptr;
  std::string _touchpad = "ui/Touchpad";
};

// Initialises the UI initializables, marks the level start and lets the touchpad take input.
class LevelInitializer : public di::IInitializable {
 public:
  using Inject = di::Inject<di::Container, entities::World, ITouchpadViewController>;

  LevelInitializer(di::Container& container, std::shared_ptr<entities::World> world,
                   std::shared_ptr<ITouchpadViewController> touchpad)
      : _container(&container), _world(std::move(world)), _touchpad(std::move(touchpad)) {}

  void initialize() override;

 private:
  di::Container* _container;
  std::shared_ptr<entities::World> _world;
  std::shared_ptr<ITouchpadViewController> _touchpad;
};

}  // namespace game::combat
