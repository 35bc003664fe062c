/*
 * Binds the level's system types to their rows in the shared SystemTable. The camera, start and
 * end, link and trigger systems are all named here by type only; this code makes no instance and
 * touches no world.
 */
#include "game/level/register_level_types.hpp"

#include "ecs/core/system_table.hpp"
#include "game/level/camera/camera_init_system.hpp"
#include "game/level/camera/camera_resize_system.hpp"
#include "game/level/links/nav_mesh_link_lerp_system.hpp"
#include "game/level/start_end/level_end_system.hpp"
#include "game/level/start_end/level_start_system.hpp"
#include "game/level/links/nav_mesh_link_listener.hpp"
#include "game/level/links/transform_translate_system.hpp"
#include "game/level/triggers/trigger_activate_system.hpp"
#include "game/level/triggers/triggers_distance_system.hpp"

namespace game::level {

// Each type goes to the ESystemRow value of the same name, so a new level system needs a row of
// its own as well as a line here.
void registerLevelTypes() {
  using ecs::core::ESystemRow;
  using ecs::core::SystemTable;
  SystemTable::SetSystem<ecs::game::systems::camera::CameraInitSystem>(ESystemRow::CameraInitSystem);
  SystemTable::SetSystem<ecs::game::systems::camera::CameraResizeSystem>(ESystemRow::CameraResizeSystem);
  SystemTable::SetSystem<ecs::game::systems::LevelStartSystem>(ESystemRow::LevelStartSystem);
  SystemTable::SetSystem<ecs::game::systems::LevelEndSystem>(ESystemRow::LevelEndSystem);
  namespace links = ecs::game::systems::links;
  SystemTable::SetSystem<links::TransformTranslateSystem>(ESystemRow::TransformTranslateSystem);
  // These two work as a pair: the listener adds the crossing event and the lerp system moves the
  // knight and removes it. With only the first in place a crossing would never finish.
  SystemTable::SetSystem<links::NavMeshLinkListener>(ESystemRow::NavMeshLinkListener);
  SystemTable::SetSystem<links::NavMeshLinkLerpSystem>(ESystemRow::NavMeshLinkLerpSystem);
  namespace triggers = ecs::game::systems::triggers;
  SystemTable::SetSystem<triggers::TriggersDistanceSystem>(ESystemRow::TriggersDistanceSystem);
  SystemTable::SetSystem<triggers::TriggerActivateSystem>(ESystemRow::TriggerActivateSystem);
}

}  // namespace game::level
