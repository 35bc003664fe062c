#pragma once
// Fits each camera's field of view to the screen's shape, every frame.
#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"

namespace ecs::views {
class CameraView;
}

namespace ecs::game::systems::camera {

class CameraResizeSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void inject(entities::World& world) override {
    _cameras = world.filter<entities::Inc<components::CameraComponent, components::LinkComponent>>();
  }
  void run() override;

  // lerp(F, current, widthOrHeight), F being the vertical field of view that keeps the reference
  // horizontal one at this aspect.
  static float FittedFieldOfView(float horizontalFov, float aspect, float current, float widthOrHeight);

 private:
  entities::Filter<entities::Inc<components::CameraComponent, components::LinkComponent>> _cameras;
  views::CameraView* _cameraView = nullptr;
  views::ViewCaster<views::CameraView> _asCamera;  // every frame: no cross-cast per run
};

}  // namespace ecs::game::systems::camera
