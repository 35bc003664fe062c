/*
 * Binds what an entity level needs into the container: the scene's screen variables, the world,
 * the systems and the bootstrap.
 */
#include "ecs/core/ecs_installer.hpp"

#include <stdexcept>

#include "di/container.hpp"
#include "ecs/core/ecs_main_bootstrap.hpp"
#include "ecs/core/system_table.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "engine/core/field_reader.hpp"
#include "entities/world.hpp"

namespace ecs::core {

void EcsInstaller::read(const engine::FieldReader& r) { r.readComponent("screenVariables", _screenVariables); }

void EcsInstaller::InstallBindings(di::Container& c) {
  // The pointer stays null unless the constructor or read sets it, so check before it is
  // dereferenced below.
  if (!_screenVariables) throw std::logic_error("[EcsInstaller] No ScreenVariables is set on the installer");
  c.bindInstance(*_screenVariables);
  c.bindInterfacesAndSelfTo<entities::World>().asSingle().nonLazy();
  BindSystems(c);
  c.bindInterfacesTo<EcsMainBootstrap>().asSingle();
}

void EcsInstaller::BindSystems(di::Container& c) { SystemTable::BindAll(c); }

}  // namespace ecs::core
