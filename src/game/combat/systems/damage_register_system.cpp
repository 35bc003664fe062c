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
  if (_events.empty()) return;  // most frames: no blow
  _knightHp.clear();
  _unfit.clear();
  // The walk runs no outside code (fighters without a fitting view are reported after it), and
  // what it adds (death marks) is no type the list reads, so the list and the pools it reads hold
  // still without a lock. Every fighter listed is alive: its components are read from their pools
  // by id (the filter made them), and its handle is made only where one is needed.
  const entities::PoolBase* dead = _world->findPool(entities::knownTypeIndexOf<DeadComponent>());
  const entities::PoolBase* knights = _world->findPool(entities::knownTypeIndexOf<PlayerComponent>());
  entities::Pool<HpComponent>& health = _world->poolOf<HpComponent>();
  const entities::Pool<LinkComponent>& links = _world->poolOf<LinkComponent>();
  const entities::Pool<EventTakeDamageComponent>& blows = _world->poolOf<EventTakeDamageComponent>();
  const entities::FilterCore& listed = *_events.core();
  for (size_t i = 0, n = listed.count(); i < n; ++i) {
    const entities::EntityId id = listed.idAt(i);
    // A dead fighter stays dead: a late blow changes nothing and asks for no second death.
    if (dead && dead->has(id)) continue;
    views::ILinkable* linked = links.get(id).View;
    if (!_asHasHp(linked)) [[unlikely]] {
      _unfit.push_back({id, linked != nullptr});
      continue;
    }
    int32_t& hp = health.get(id).Value;
    hp -= blows.get(id).Value;
    const int32_t now = hp;
    if (now <= 0) _world->handleOf(id).get<EventInitDeathComponent>();
    if (knights && knights->has(id)) _knightHp.push_back(now);
  }
  for (const Unfit& u : _unfit)
    ReportFighterView(_world->handleOf(u.id), u.linked, di::typeName<views::IHasHp>(), "DamageRegisterSystem");
  // Every request walked is spent, taken or dropped. The walk runs no outside code (the health
  // report waits until it ends), so nothing can have asked for damage meanwhile and the requests go
  // together: all at once when none waits on an entity without health or a link (deleting a type
  // from everyone is far cheaper than one by one), else from the back of the list, where a removal
  // moves nothing.
  if (_world->poolOf<EventTakeDamageComponent>().count() == _events.count()) {
    _world->deleteAll<EventTakeDamageComponent>();
  } else {
    for (size_t i = _events.count(); i-- > 0;) _events.entity(i).del<EventTakeDamageComponent>();
  }
  for (const int32_t hp : _knightHp) _signalBus->fire(runtime::signals::SignalHpBarUpdate{hp, {0.f, 0.f}});
}

}  // namespace ecs::game::systems::combat
