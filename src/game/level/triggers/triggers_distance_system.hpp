#pragma once
// Fires each unspent, active trigger once the knight is within its radius: switches its scene
// objects, marks its enemies for activation and spends the trigger.
#include <cstdint>
#include <unordered_map>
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
  // What the walk reads of each trigger every run, packed like a plain array of them: triggers rarely
  // move, so their world positions are kept here and read again only when their block moved.
  struct Hot {
    engine::Vec3 at{0.f};
    float radius = 0.f;
    bool active = false;
    bool trigger = false;  // false: no view, or one of another kind
  };
  // The rest, read when another view takes the place or a block moved.
  struct Slot {
    views::ILinkable* link = nullptr;
    views::DistanceTriggerView* trigger = nullptr;
    const engine::Transform* transform = nullptr;
    uint32_t block = 0;  // in _blocks
  };
  // A transform block that holds triggers, and the change stamp their kept positions were read under.
  struct Block {
    engine::detail::TransformHierarchy* hierarchy = nullptr;
    uint64_t seen = 0;
  };

  static constexpr float kClearMargin = 1.f + 1e-4f;

  [[gnu::noinline]] size_t NextToVisit(size_t from, size_t count) const;
  template <class Near>
  size_t NextToVisit(size_t from, size_t count, Near near) const;
  void Visit(size_t i);
  void Fire();
  void RefreshSlots(size_t count);
  void RereadMovedBlocks();
  void Take(size_t i, views::ILinkable* link);
  uint32_t BlockOf(engine::detail::TransformHierarchy& hierarchy);
  static bool ActiveTrigger(const views::DistanceTriggerView& trigger);

  entities::Filter<entities::Inc<components::DistanceTriggerComponent, components::LinkComponent>,
                   entities::Exc<components::IsDelayCleanUpComponent>>
      _triggers;
  entities::Filter<entities::Inc<components::InteractWithTriggerComponent, components::LinkComponent>> _interactors;
  entities::Entity _triggerEntity;
  views::DistanceTriggerView* _triggerView = nullptr;
  std::vector<engine::Vec3> _interactorPositions;  // this run's, reused
  std::vector<views::ILinkable*> _links;  // the view each place was read for, the one cold field read each run
  std::vector<Hot> _hot;
  std::vector<Slot> _slots;
  std::vector<Block> _blocks;
  std::unordered_map<const engine::detail::TransformHierarchy*, uint32_t> _blockIndex;  // in _blocks
  std::vector<uint8_t> _movedBlocks;  // by block, this run's
  uint64_t _slotsStructure = 0;  // the scene structure the slots' activity was read in
  views::ViewCaster<views::DistanceTriggerView> _asTrigger;
};

}  // namespace ecs::game::systems::triggers
