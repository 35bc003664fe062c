/*
 * Reacts to the event of a CameraComponent being added. The event serves only as a trigger:
 * Execute walks its own filter of linked cameras, and the pose comes from the shared
 * ScreenVariables.
 */
#pragma once
// Gives a new camera its pre-start pose from the scene.
#include <memory>

#include "di/inject.hpp"
#include "ecs/core/event_components.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/screen_variables.hpp"

namespace ecs::game::systems::camera {

class CameraInitSystem : public core::ReactiveSystem<core::EventAddComponent<components::CameraComponent>> {
 public:
  using Inject = di::Inject<utils::ScreenVariables>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  explicit CameraInitSystem(std::shared_ptr<utils::ScreenVariables> screenVariables)
      : _screenVariables(std::move(screenVariables)) {}

  // Places every camera, whichever carried the event.
  void Execute(entities::Entity entity) override;

 protected:
  // The filter asks for a link as well, so a camera that has none yet when Execute runs gets no
  // pose from that run.
  void InjectFilters(entities::World& world) override {
    _cameras = world.filter<entities::Inc<components::CameraComponent, components::LinkComponent>>();
  }

 private:
  std::shared_ptr<utils::ScreenVariables> _screenVariables;
  entities::Filter<entities::Inc<components::CameraComponent, components::LinkComponent>> _cameras;
};

}  // namespace ecs::game::systems::camera
