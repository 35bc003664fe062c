/*
 * Finds knights that are linked and not yet crossing, and adds the event that begins a crossing.
 */
#pragma once
// Starts a crossing when the knight's agent stands on a navigation link.
#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"

namespace ecs::game::systems::links {

class NavMeshLinkListener : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void inject(entities::World& world) override;
  void run() override;

 private:
  // The excluded event is the one run() adds, so a knight on its way is not started again until
  // that event is removed.
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>,
                   entities::Exc<components::EventOnNavMeshLinkComponent>>
      _players;
  views::ViewCaster<views::IHasNavMeshAgent> _asAgentView;
};

}  // namespace ecs::game::systems::links
