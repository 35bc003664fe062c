#pragma once
// Fires each unspent, active trigger once the knight is within its radius: switches its scene
// objects, marks its enemies for activation and spends the trigger.
#include <vector>

#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "ecs/views/view_caster.hpp"
#include "engine/core/math.hpp"

namespace ecs::game::systems::triggers {

class TriggersDistanceSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  static constexpr float SPENT_DELAY = 1.5f;

  void inject(entities::World& world) override;
  void run() override;

 private:
  void Fire();

  entities::Filter<entities::Inc<components::DistanceTriggerComponent, components::LinkComponent>,
                   entities::Exc<components::IsDelayCleanUpComponent>>
      _triggers;
  entities::Filter<entities::Inc<components::InteractWithTriggerComponent, components::LinkComponent>> _interactors;
  entities::Entity _triggerEntity;
  views::DistanceTriggerView* _triggerView = nullptr;
  std::vector<engine::Vec3> _interactorPositions;  // this run's, reused
  views::ViewCaster<views::DistanceTriggerView> _asTrigger;
};

}  // namespace ecs::game::systems::triggers
