#pragma once
// The level scene's installer: scene points, the entity world, the systems in their order and the
// bootstrap. Its scene entry names the scene's ScreenVariables:
//   {"type": "EcsInstaller", "screenVariables": {"ref": 7, "component": "ScreenVariables"}}
#include "di/installer.hpp"

namespace ecs::utils {
class ScreenVariables;
}

namespace ecs::core {

class EcsInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "EcsInstaller";

  EcsInstaller() = default;
  explicit EcsInstaller(utils::ScreenVariables* screenVariables) : _screenVariables(screenVariables) {}

  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override { InstallBindings(c); }
  void InstallBindings(di::Container& c);
  static void BindSystems(di::Container& c);

 private:
  utils::ScreenVariables* _screenVariables = nullptr;
};

}  // namespace ecs::core
