/*
 * Carries out requests to move or turn an entity by writing their values to the linked view and
 * then deleting them. Positions and rotations are two separate walks, so an entity may ask for
 * either or both in the same run.
 */
#include "game/level/links/transform_translate_system.hpp"

#include "engine/core/transform.hpp"

namespace ecs::game::systems::links {

using namespace components;

void TransformTranslateSystem::inject(entities::World& world) {
  _positions = world.filter<entities::Inc<LinkComponent, EventSetPositionComponent>>();
  _rotations = world.filter<entities::Inc<LinkComponent, EventSetRotationComponent>>();
}

void TransformTranslateSystem::run() {
  // Most frames move nothing; an empty walk needs no lock.
  if (!_positions.empty()) {
    // Each deletion below takes an entity out of the filter being walked, so the lock must last
    // for the whole loop.
    auto lock = _positions.lock();
    for (size_t i = 0, n = _positions.count(); i < n; ++i) {
      views::ILinkable* view = _positions.get<LinkComponent>(i).View;
      if (!view) continue;
      view->Transform().setPosition(_positions.get<EventSetPositionComponent>(i).Value);
      _positions.entity(i).del<EventSetPositionComponent>();
    }
  }
  if (_rotations.empty()) return;
  auto lock = _rotations.lock();
  for (size_t i = 0, n = _rotations.count(); i < n; ++i) {
    views::ILinkable* view = _rotations.get<LinkComponent>(i).View;
    // Skipped before the deletion, so the request is still there next run.
    if (!view) continue;
    view->Transform().setRotation(_rotations.get<EventSetRotationComponent>(i).Value);
    _rotations.entity(i).del<EventSetRotationComponent>();
  }
}

}  // namespace ecs::game::systems::links
