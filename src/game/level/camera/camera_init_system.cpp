/*
 * Copies the position and rotation of the CAMERA_PRE_START point onto the view of each linked
 * camera.
 */
#include "game/level/camera/camera_init_system.hpp"

#include "ecs/views/camera_view.hpp"
#include "engine/core/transform.hpp"

namespace ecs::game::systems::camera {

void CameraInitSystem::Execute(entities::Entity) {
  const engine::Transform& point = _screenVariables->GetTransformPoint(utils::ScreenVariables::CAMERA_PRE_START);
  auto lock = _cameras.lock();
  for (size_t i = 0, n = _cameras.count(); i < n; ++i) {
    auto* view = _cameras.get<components::LinkComponent>(i).Get<views::CameraView>();
    // A link that yields no CameraView is passed over, and the cameras after it are still placed.
    if (!view) continue;
    view->Transform().setPosition(point.position());
    view->Transform().setRotation(point.rotation());
  }
}

}  // namespace ecs::game::systems::camera
