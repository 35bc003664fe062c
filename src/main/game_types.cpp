/*
 * Calls one registration function after another, starting with the engine's own modules, then
 * dependency injection, the UI library, persistence, audio, analytics and entity types, and ending
 * with the game's combat, level and scene flow. Nothing is kept or returned: each call does its
 * own work, and this code only fixes which layers take part and in what order.
 */
#include "main/game_types.hpp"

#include "app/scene_loading/scene_flow_installer.hpp"
#include "app/analytics/product_analytics_installer.hpp"
#include "data/audio/audio_base.hpp"
#include "di/engine_hooks.hpp"
#include "ecs/register_ecs_types.hpp"
#include "ecs/save/game_state_installer.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav_system.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "game/combat/register_combat_types.hpp"
#include "engine/ui/register.hpp"
#include "game/level/register_level_types.hpp"
#include "orb_utils/audio/audio_installer.hpp"
#include "persistence/services/persistence_installer.hpp"
#include "simple_ui/register.hpp"

namespace bulwark {

// A new layer needs its own call in this list. Nothing is caught here, so an exception from one
// call skips the calls below it.
void registerGameTypes() {
  engine::registerCoreTypes();
  engine::nav::registerNavTypes();
  engine::anim::registerAnimTypes();
  engine::audio::registerAudioTypes();
  engine::render::registerParticleTypes();
  engine::render::registerRenderTypes();
  engine::ui::registerUiTypes();
  di::registerDiTypes();
  simple_ui::registerSimpleUiTypes();
  orb_utils::dao::registerPersistenceTypes();
  orb_utils::orb_audio::registerAudioInstaller();
  database::audio::registerAudioBaseType();
  runtime::services::analytics::registerAnalyticsTypes();
  ecs::registerEcsTypes();
  ecs::save::registerSaveTypes();
  game::combat::registerCombatTypes();
  game::level::registerLevelTypes();
  game::scene_loading::registerSceneFlowTypes();
}

}  // namespace bulwark
