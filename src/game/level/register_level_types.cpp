#include "game/level/register_level_types.hpp"

#include "ecs/core/system_table.hpp"
#include "game/level/camera/camera_init_system.hpp"
#include "game/level/camera/camera_resize_system.hpp"

namespace game::level {

void registerLevelTypes() {
  using ecs::core::ESystemRow;
  using ecs::core::SystemTable;
  SystemTable::SetSystem<ecs::game::systems::camera::CameraInitSystem>(ESystemRow::CameraInitSystem);
  SystemTable::SetSystem<ecs::game::systems::camera::CameraResizeSystem>(ESystemRow::CameraResizeSystem);
}

}  // namespace game::level
