/*
 * Moves the knight one step along a link crossing. Execute turns elapsed time and the link's
 * duration into a fraction, and from it sets the view's position between From and the raised far
 * end. Each way a crossing ends goes through Complete, which uses the _agent that Execute has just
 * looked up.
 */
#include "game/level/links/nav_mesh_link_lerp_system.hpp"

#include <algorithm>

#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/nav_mesh_link_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"

namespace ecs::game::systems::links {

using namespace components;

void NavMeshLinkLerpSystem::Execute(entities::Entity entity) {
  _view = _asAgentView(entity.get<LinkComponent>().View);
  _agent = _view ? _view->GetAgent() : nullptr;
  const EventOnNavMeshLinkComponent crossing = entity.get<EventOnNavMeshLinkComponent>();
  // The agent's baseOffset raises the far end, so the view arrives at agent height; without an
  // agent the end point is used as it is.
  const float height = _agent ? _agent->baseOffset : 0.f;
  const engine::Vec3 target = crossing.To + engine::Vec3(0.f, 1.f, 0.f) * height;
  if (!_view) {  // the knight's view went away mid-crossing: nothing left to move
    Complete(entity);
    return;
  }

  views::NavMeshLinkView* link = crossing.LinkView;
  entities::Entity linkEntity = link ? link->Entity : entities::Entity{};
  if (!link || linkEntity.isNull() || !linkEntity.isAlive() || !linkEntity.has<NavMeshLinkComponent>()) {
    if (link)
      engine::log::error("[NavMeshLinkLerpSystem] Link '" + link->object().name() +
                         "' has no entity; the knight is put at its far end");
    _view->Transform().setPosition(target);
    Complete(entity);
    return;
  }

  _elapsed = entity.get<core::ElapsedTimeComponent<EventOnNavMeshLinkComponent>>().Value;
  const float duration = linkEntity.get<NavMeshLinkComponent>().Duration;
  // For example, 0.5 elapsed of a duration of 2 gives 0.25, a quarter of the straight line, with
  // the curve's value at 0.25 added to the height.
  _t = duration > 0.f ? _elapsed / duration : 1.f;  // no time to cross: arrive in this run
  const engine::Vec3 position = crossing.From + std::clamp(_t, 0.f, 1.f) * (target - crossing.From) +
                                engine::Vec3(0.f, 1.f, 0.f) * link->GetPath().evaluate(_t);
  _view->Transform().setPosition(position);
  if (_t >= 1.f) Complete(entity);
}

// Ends the event first, which lets the listener's filter take the knight again, then tells the
// agent, if there is one, that the link is done.
void NavMeshLinkLerpSystem::Complete(entities::Entity entity) {
  utils::EcsExtensions::DelTimer<EventOnNavMeshLinkComponent>(entity);
  if (_agent) _agent->completeOffMeshLink();
}

}  // namespace ecs::game::systems::links
