/*
 * Consumes the activation marks: each marked entity gains ActivatedComponent and loses its mark,
 * then the level state entities are asked to change to Stop. All of it sits inside the walk over
 * players, so without a player the marks stay for a later run.
 */
#include "game/level/triggers/trigger_activate_system.hpp"

namespace ecs::game::systems::triggers {

using namespace components;

void TriggerActivateSystem::inject(entities::World& world) {
  _events = world.filter<entities::Inc<EventTriggerActivateComponent, LinkComponent>>();
  _players = world.filter<entities::Inc<PlayerComponent, LinkComponent>>();
  _levelStates = world.filter<entities::Inc<LevelStateComponent>>();
}

void TriggerActivateSystem::run() {
  if (_events.empty()) return;  // nothing activated this frame
  auto playersLock = _players.lock();
  for (size_t p = 0, np = _players.count(); p < np; ++p) {
    _playerView = _players.get<LinkComponent>(p).View;
    {
      auto eventsLock = _events.lock();
      for (size_t i = 0, n = _events.count(); i < n; ++i) {
        _eventEntity = _events.entity(i);
        _eventEntity.get<ActivatedComponent>();
        _eventEntity.del<EventTriggerActivateComponent>();
        cond = true;
      }
    }
    if (!cond) continue;
    // Cleared at once because cond is a field: left true, it would let a player who finds no marks
    // ask for Stop again.
    cond = false;
    auto statesLock = _levelStates.lock();
    for (size_t s = 0, ns = _levelStates.count(); s < ns; ++s)
      _levelStates.entity(s).get<EventChangeLevelStateComponent>().State = ELevelState::Stop;
  }
  _playerView = nullptr;
  _eventEntity = {};
}

}  // namespace ecs::game::systems::triggers
