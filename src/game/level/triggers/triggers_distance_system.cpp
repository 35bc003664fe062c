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
  // The spent mark lands when the walk ends, so a trigger is checked for the whole of this run.
  auto triggersLock = _triggers.lock();
  auto interactorsLock = _interactors.lock();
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
    for (size_t j = 0, m = _interactors.count(); j < m; ++j) {
      views::ILinkable* interactor = _interactors.get<LinkComponent>(j).View;
      if (!interactor) continue;
      _interactorTransform = &interactor->Transform();
      if (glm::distance(_interactorTransform->position(), at) > _triggerView->GetTriggerDistance()) continue;
      Fire();
    }
  }
  _triggerEntity = {};
  _triggerView = nullptr;
  _interactorTransform = nullptr;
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
}

}  // namespace ecs::game::systems::triggers
