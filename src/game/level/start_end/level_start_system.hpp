#pragma once
// Turns the freshly built level into a playable one, once per level scene: stage Play, the HUD open,
// "level_start" reported, the camera on the knight's pivot, the knight at "PlayerStart", every
// fighter's health filled and the first health signal fired. The knight waits there until the HUD's
// start button sends it off.
#include <memory>

#include "app/analytics/ianalytics_service.hpp"
#include "di/inject.hpp"
#include "di/signal_bus.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/screen_variables.hpp"

namespace ecs::game::systems {

class LevelStartSystem : public core::ReactiveSystem<components::EventLevelStartComponent> {
 public:
  using Inject = di::Inject<di::Opt<runtime::services::analytics::IAnalyticsService>, di::SignalBus,
                            utils::ScreenVariables>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  LevelStartSystem(std::shared_ptr<runtime::services::analytics::IAnalyticsService> analytics,
                   std::shared_ptr<di::SignalBus> signalBus, std::shared_ptr<utils::ScreenVariables> screenVariables)
      : _analytics(std::move(analytics)), _signalBus(std::move(signalBus)), _screenVariables(std::move(screenVariables)) {}

  void Execute(entities::Entity entity) override;
  bool Started() const { return _started; }

 protected:
  void InjectFilters(entities::World& world) override {
    _cameras = world.filter<entities::Inc<components::CameraComponent, components::LinkComponent>>();
    _player = world.filter<entities::Inc<components::PlayerComponent, components::LinkComponent>>();
    _fighters = world.filter<entities::Inc<components::HpComponent, components::LinkComponent>>();
  }

 private:
  std::shared_ptr<runtime::services::analytics::IAnalyticsService> _analytics;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<utils::ScreenVariables> _screenVariables;
  bool _started = false;
  entities::Filter<entities::Inc<components::CameraComponent, components::LinkComponent>> _cameras;
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>> _player;
  entities::Filter<entities::Inc<components::HpComponent, components::LinkComponent>> _fighters;
};

}  // namespace ecs::game::systems
