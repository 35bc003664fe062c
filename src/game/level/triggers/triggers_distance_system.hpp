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
#include "engine/core/transform.hpp"

namespace ecs::game::systems::triggers {

class TriggersDistanceSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  static constexpr float SPENT_DELAY = 1.5f;

  void inject(entities::World& world) override;
  void run() override;

 private:
  // What the walk needs of the view at one place of the trigger list.
  struct Slot {
    views::ILinkable* link = nullptr;
    views::DistanceTriggerView* trigger = nullptr;  // null: no view, or one of another kind
    const engine::Transform* transform = nullptr;
    float radius = 0.f;
    bool active = false;
  };

  void Fire();
  void RefreshSlots(size_t count);
  Slot SlotOf(views::ILinkable* link);
  static bool ActiveTrigger(const views::DistanceTriggerView& trigger);

  entities::Filter<entities::Inc<components::DistanceTriggerComponent, components::LinkComponent>,
                   entities::Exc<components::IsDelayCleanUpComponent>>
      _triggers;
  entities::Filter<entities::Inc<components::InteractWithTriggerComponent, components::LinkComponent>> _interactors;
  entities::Entity _triggerEntity;
  views::DistanceTriggerView* _triggerView = nullptr;
  std::vector<engine::Vec3> _interactorPositions;  // this run's, reused
  std::vector<Slot> _slots;
  uint64_t _slotsStructure = 0;  // the scene structure the slots' activity was read in
  views::ViewCaster<views::DistanceTriggerView> _asTrigger;
};

}  // namespace ecs::game::systems::triggers
