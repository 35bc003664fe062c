/*
 * Copies the crossing time from the scene field into the entity's component, after the base has
 * stored the entity.
 */
#include "ecs/views/nav_mesh_link_view.hpp"

#include "ecs/game/components/components.hpp"

namespace ecs::views {

void NavMeshLinkView::Link(entities::Entity entity) {
  LinkableView::Link(entity);
  entity.get<game::components::NavMeshLinkComponent>().Duration = _duration;
}

}  // namespace ecs::views
