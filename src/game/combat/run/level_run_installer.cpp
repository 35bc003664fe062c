/*
 * Binds the services a running level asks its container for. The two catalogue paths come from
 * scene data through read, which therefore has to run before install, where the catalogues are
 * loaded and bound as ready instances. The other services are bound as single shared objects.
 */
#include "game/combat/run/level_run_installer.hpp"

#include "di/container.hpp"
#include "data/fx_base.hpp"
#include "data/prefabs_base.hpp"
#include "ecs/save/game_initialize_system.hpp"
#include "ecs/save/game_state_installer.hpp"
#include "ecs/services/pause_service.hpp"
#include "ecs/services/spawn_service.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "orb_utils/vibration/vibration_service.hpp"

namespace game::combat {

void LevelRunInstaller::read(const engine::FieldReader& r) {
  r("prefabs", _prefabs);
  r("fxs", _fxs);
}

void LevelRunInstaller::install(di::Container& c) {
  using database::objects::IPrefabsBase;
  using database::objects::impl::PrefabsBase;
  c.bind<IPrefabsBase, PrefabsBase>().fromInstance(engine::assets().load<PrefabsBase>(_prefabs));
  c.bind<database::fx::IFxBase, database::fx::impl::FxBase>().fromInstance(
      engine::assets().load<database::fx::impl::FxBase>(_fxs));
  c.bindInterfacesTo<ecs::services::SpawnService>().asSingle();
  c.bindInterfacesTo<ecs::services::PauseService>().asSingle();
  c.bind<orb_utils::vibration::IVibrationService, orb_utils::vibration::impl::VibrationService>().asSingle();
  // Only the snapshot binding is conditional: a container that already has the state service keeps
  // it, so the level does not get a second one.
  if (!c.hasBinding<ecs::game::systems::GameInitializeSystem::GameStateServiceType>())
    ecs::save::GameStateInstaller().install(c);
}

}  // namespace game::combat
