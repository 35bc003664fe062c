/*
 * Advances the level clock and reports each change of its minutes and seconds. init seeds the
 * running total and the cached second from the timer component; run adds time, writes the fields
 * back and calls the listener only on a change.
 */
#include "ecs/game/systems/game_cycle/game_timer_system.hpp"

#include "engine/core/time.hpp"

namespace ecs::game::systems::game_cycle {

using namespace components;

void GameTimerSystem::inject(entities::World& world) {
  _stages = world.filter<entities::Inc<GameStageComponent>>();
  _timers = world.filter<entities::Inc<TimerComponent>>();
}

void GameTimerSystem::init() {
  for (size_t i = 0, n = _timers.count(); i < n; ++i) {
    const components::Timer& t = _timers.get<TimerComponent>(i).Value;
    _timer = t.ToFloat();
    // Seeded so that a clock starting at 65 first reports at 66.
    _cacheSecond = t.ToInt();
  }
}

void GameTimerSystem::run() {
  // With no stage entity the clock still runs.
  for (size_t i = 0, n = _stages.count(); i < n; ++i)
    if (_stages.get<GameStageComponent>(i).Value != EGameStage::Play) return;
  if (_timers.empty()) return;

  const entities::Entity clock = _timers.entity(0);
  // A 0.02 s frame adds 0.01 in each of the two steps.
  _timer += engine::Time::deltaTime() * 0.5f;
  components::Timer& value = clock.get<TimerComponent>().Value;
  value.Increment(_timer);
  const int second = value.ToInt();
  if (second == _cacheSecond) return;

  // Copied, as the gets below and the callback may change the entity's components.
  const components::Timer now = value;
  clock.get<TimerTickEventComponent>().Second = second;
  _cacheSecond = second;
  const auto action = clock.get<ListenerComponent<components::Timer>>().Action;
  if (action) action(now);
}

}  // namespace ecs::game::systems::game_cycle
