#include "game/combat/systems/damage_register_system.hpp"

#include "game/combat/signals/game_signals.hpp"
#include "game/combat/systems/fighter_view_lookup.hpp"

namespace ecs::game::systems::combat {

using namespace components;

void DamageRegisterSystem::inject(entities::World& world) {
  _world = &world;
  _events = world.filter<entities::Inc<HpComponent, LinkComponent, EventTakeDamageComponent>>();
}

void DamageRegisterSystem::run() {
  auto lock = _events.lock();
  for (size_t i = 0, n = _events.count(); i < n; ++i) {
    _eventEntity = _events.entity(i);
    // A dead fighter stays dead: a late blow changes nothing and asks for no second death.
    if (_eventEntity.has<DeadComponent>()) {
      _eventEntity.del<EventTakeDamageComponent>();
      continue;
    }
    _view = FighterViewAs(_asHasHp, _eventEntity, _events.get<LinkComponent>(i).View, "DamageRegisterSystem");
    if (!_view) {
      _eventEntity.del<EventTakeDamageComponent>();
      continue;
    }
    int32_t& hp = _events.get<HpComponent>(i).Value;
    hp -= _events.get<EventTakeDamageComponent>(i).Value;
    const int32_t now = hp;
    if (now <= 0) _eventEntity.get<EventInitDeathComponent>();
    _eventEntity.del<EventTakeDamageComponent>();
    if (_eventEntity.has<PlayerComponent>()) _signalBus->fire(runtime::signals::SignalHpBarUpdate{now, {0.f, 0.f}});
  }
  _eventEntity = {};
  _view = nullptr;
}

}  // namespace ecs::game::systems::combat
