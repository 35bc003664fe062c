/*
 * Walks the entities that carry both a death mark and a link, and turns each mark into a Death
 * state request and a DeadComponent. The mark is deleted on each path through the loop, so none of
 * those walked is seen again on the next run.
 */
#include "game/combat/systems/death_system.hpp"

#include "game/combat/systems/fighter_view_lookup.hpp"

namespace ecs::game::systems::combat {

using namespace components;

void DeathSystem::inject(entities::World& world) {
  _world = &world;
  _events = world.filter<entities::Inc<EventInitDeathComponent, LinkComponent>>();
}

void DeathSystem::run() {
  if (_events.empty()) return;  // most frames: nobody dies, and an empty walk needs no lock
  auto lock = _events.lock();
  for (size_t i = 0, n = _events.count(); i < n; ++i) {
    _eventEntity = _events.entity(i);
    if (_eventEntity.has<DeadComponent>()) {  // marked twice before it died: one death only
      _eventEntity.del<EventInitDeathComponent>();
      continue;
    }
    _view = FighterViewAs(_asCanDie, _eventEntity, _events.get<LinkComponent>(i).View, "DeathSystem");
    if (!_view) {
      _eventEntity.del<EventInitDeathComponent>();
      continue;
    }
    if (_eventEntity.has<NpcComponent>())
      _eventEntity.get<EventChangeNpcStateComponent>().State = ENpcState::Death;
    else
      _eventEntity.get<EventChangeLevelStateComponent>().State = ELevelState::Death;
    // Written along with the state request: the check at the top of the walk finds it when a later
    // mark arrives, and drops that mark.
    _eventEntity.get<DeadComponent>();
    _eventEntity.del<EventInitDeathComponent>();
  }
  // Handle and view mean something only during the walk; neither is kept until the next run.
  _eventEntity = {};
  _view = nullptr;
}

}  // namespace ecs::game::systems::combat
