#include "game/level/triggers/triggers_distance_system.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"

namespace ecs::game::systems::triggers {

using namespace components;

void TriggersDistanceSystem::inject(entities::World& world) {
  _triggers = world.filter<entities::Inc<DistanceTriggerComponent, LinkComponent>, entities::Exc<IsDelayCleanUpComponent>>();
  _interactors = world.filter<entities::Inc<InteractWithTriggerComponent, LinkComponent>>();
}

void TriggersDistanceSystem::run() {
  if (_triggers.empty()) return;  // all spent: nothing to measure
  // The spent mark lands when the walk ends, so a trigger is checked for the whole of this run.
  auto triggersLock = _triggers.lock();
  auto interactorsLock = _interactors.lock();
  // Firing switches objects and marks enemies but moves no one: each interactor is read once.
  _interactorPositions.clear();
  for (size_t j = 0, m = _interactors.count(); j < m; ++j)
    if (views::ILinkable* interactor = _interactors.get<LinkComponent>(j).View)
      _interactorPositions.push_back(interactor->Transform().position());
  for (size_t i = 0, n = _triggers.count(); i < n; ++i) {
    _triggerEntity = _triggers.entity(i);
    const LinkComponent& link = _triggers.get<LinkComponent>(i);
    _triggerView = _asTrigger(link.View);
    if (!_triggerView) {
      if (link.View) link.Get<views::DistanceTriggerView>();  // a view of another kind: the usual error
      continue;
    }
    const engine::Object& object = _triggerView->object();
    if (!object.activeSelf() || !object.activeInHierarchy()) continue;
    const engine::Vec3 at = _triggerView->Transform().position();
    const float radius = _triggerView->GetTriggerDistance();
    for (const engine::Vec3& interactor : _interactorPositions) {
      if (glm::distance(interactor, at) > radius) continue;
      Fire();
    }
  }
  _triggerEntity = {};
  _triggerView = nullptr;
}

void TriggersDistanceSystem::Fire() {
  for (engine::Object* o : _triggerView->GetUnlockable())
    if (o) o->setActive(true);
  for (engine::Object* o : _triggerView->GetLockable())
    if (o) o->setActive(false);
  for (views::LinkableView* view : _triggerView->GetActivatedViews()) {
    if (!view) continue;
    entities::Entity e = view->Entity;
    if (e.isNull() || !e.isAlive() || !e.has<LinkComponent>()) {
      engine::log::error("[TriggersDistanceSystem] Trigger '" + _triggerView->object().name() + "': activated view '" +
                         view->object().name() + "' has no entity; skipped");
      continue;
    }
    e.get<EventTriggerActivateComponent>();
  }
  _triggerEntity.get<IsDelayCleanUpComponent>().Delay = SPENT_DELAY;
  // A level left from here on picks up at this trigger.
  _triggerEntity.get<SaveGameEventComponent>();
}

}  // namespace ecs::game::systems::triggers
