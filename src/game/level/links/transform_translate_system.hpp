#pragma once
// Applies position and rotation requests to linked views; a request waits until its view exists.
#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"

namespace ecs::game::systems::links {

class TransformTranslateSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void inject(entities::World& world) override;
  void run() override;

 private:
  entities::Filter<entities::Inc<components::LinkComponent, components::EventSetPositionComponent>> _positions;
  entities::Filter<entities::Inc<components::LinkComponent, components::EventSetRotationComponent>> _rotations;
};

}  // namespace ecs::game::systems::links
