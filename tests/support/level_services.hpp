#pragma once
// The types a level scene is made of and the services its systems need from the project and game
// installers of the full game. Free of the test framework, so benchmarks share it.
#include "app/scene_loading/scene_flow_installer.hpp"
#include "di/container.hpp"
#include "di/engine_hooks.hpp"
#include "di/installer.hpp"
#include "data/fx_base.hpp"
#include "data/prefabs_base.hpp"
#include "ecs/register_ecs_types.hpp"
#include "ecs/save/game_state_installer.hpp"
#include "persistence/services/persistence_installer.hpp"
#include "ecs/services/pause_service.hpp"
#include "ecs/services/spawn_service.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav_system.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "game/combat/register_combat_types.hpp"
#include "game/level/register_level_types.hpp"
#include "game/combat/signals/signal_installer.hpp"
#include "simple_ui/ui_bind_extensions.hpp"
#include "persistence/services/persistence_installer.hpp"

namespace testing_support {

inline void registerLevelSceneTypes() {
  engine::registerCoreTypes();
  di::registerDiTypes();
  engine::nav::registerNavTypes();
  engine::render::registerRenderTypes();
  ecs::registerEcsTypes();
  // Fixtures that build a context by hand may list the storage and snapshot installers.
  orb_utils::dao::registerPersistenceTypes();
  // by name only: the snapshot's systems stay out of fixtures that build their levels by hand
  if (!di::InstallerRegistry::instance().has(ecs::save::GameStateInstaller::TypeName))
    di::InstallerRegistry::instance().add<ecs::save::GameStateInstaller>(ecs::save::GameStateInstaller::TypeName);
  game::combat::registerCombatTypes();
  game::level::registerLevelTypes();
  game::scene_loading::registerSceneFlowTypes();
  orb_utils::dao::registerPersistenceTypes();  // the project context lists the preference store installer
}

inline void bindLevelServices(di::Container& c) {
  auto prefabs = engine::assets().load<database::objects::impl::PrefabsBase>("data/PrefabsBase");
  c.bind<database::objects::IPrefabsBase, database::objects::impl::PrefabsBase>().fromInstance(prefabs);
  auto fxs = engine::assets().load<database::fx::impl::FxBase>("data/FxBase");
  c.bind<database::fx::IFxBase, database::fx::impl::FxBase>().fromInstance(fxs);
  c.bindInterfacesTo<ecs::services::SpawnService>().asSingle();
  c.bindInterfacesTo<ecs::services::PauseService>().asSingle();
}

// The signals a level context built by hand needs from the project context: the game's own and the
// window signals (the level start opens the HUD; with no window controller it is only logged).
inline void declareProjectSignals(di::Container& c) {
  signals::SignalInstaller().install(c);
  simple_ui::UiBindExtensions::BindUiSignals(c, simple_ui::EWindowLayer::Local);
}

}  // namespace testing_support
