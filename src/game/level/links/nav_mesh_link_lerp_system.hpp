#pragma once
// Carries the knight across a navigation link: a straight line to the far end at agent height,
// lifted by the link's curve, over the link's duration; then the agent takes over again.
#include "di/inject.hpp"
#include "ecs/core/elapsed_time_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"

namespace ecs::game::systems::links {

class NavMeshLinkLerpSystem : public core::ElapsedTimeSystem<components::EventOnNavMeshLinkComponent> {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void Execute(entities::Entity entity) override;

 private:
  void Complete(entities::Entity entity);

  float _elapsed = 0.f;
  float _t = 0.f;
  views::IHasNavMeshAgent* _view = nullptr;
  engine::nav::NavAgent* _agent = nullptr;
  views::ViewCaster<views::IHasNavMeshAgent> _asAgentView;
};

}  // namespace ecs::game::systems::links
