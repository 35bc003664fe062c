/*
 * Watches for a knight whose agent has reached an off-mesh link and gives that entity a timed
 * crossing event. The event holds the link view and both ends of the move; NavMeshLinkLerpSystem
 * reads them to do the moving.
 */
#include "game/level/links/nav_mesh_link_listener.hpp"

#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/nav_mesh_link_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_components.hpp"

namespace ecs::game::systems::links {

using namespace components;

void NavMeshLinkListener::inject(entities::World& world) {
  _players = world.filter<entities::Inc<PlayerComponent, LinkComponent>, entities::Exc<EventOnNavMeshLinkComponent>>();
}

void NavMeshLinkListener::run() {
  // Adding the crossing event takes the knight out of this very filter, so the list is locked
  // while it is walked by index.
  auto lock = _players.lock();
  for (size_t i = 0, n = _players.count(); i < n; ++i) {
    views::IHasNavMeshAgent* view = _asAgentView(_players.get<LinkComponent>(i).View);
    if (!view) continue;
    engine::nav::NavAgent* agent = view->GetAgent();
    if (!agent || !agent->isOnOffMeshLink()) continue;
    const engine::nav::OffMeshLinkData& data = agent->currentOffMeshLinkData();
    const engine::Vec3 start = data.startPos;
    const engine::Vec3 end = data.endPos;
    engine::nav::NavLink* owner = data.link();
    // A null result does not stop the crossing: the event is still added with a null LinkView,
    // which the lerp system answers by placing the knight at To.
    views::NavMeshLinkView* linkView = owner ? owner->getComponent<views::NavMeshLinkView>() : nullptr;
    if (!linkView)
      engine::log::error("[NavMeshLinkListener] Link '" + (owner ? owner->object().name() : std::string("?")) +
                         "' has no NavMeshLinkView; the knight is put at its far end");
    // The move begins where the view stands now, not at the link's own end point, so the knight
    // does not jump on the first step.
    const engine::Vec3 at = view->Transform().position();
    auto& crossing = utils::EcsExtensions::AddTimer<EventOnNavMeshLinkComponent>(_players.entity(i));
    crossing.LinkView = linkView;
    crossing.From = at;
    // Entered at its end (nearer the end than the start), the link is crossed back to its start.
    crossing.To = glm::distance(at, start) <= glm::distance(at, end) ? end : start;
  }
}

}  // namespace ecs::game::systems::links
