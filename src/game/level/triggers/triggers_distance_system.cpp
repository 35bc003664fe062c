#include "game/level/triggers/triggers_distance_system.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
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
  const size_t n = _triggers.count();
  RefreshSlots(n);
  for (size_t i = 0; i < n; ++i) {
    const LinkComponent& link = _triggers.get<LinkComponent>(i);
    Slot& slot = _slots[i];
    if (link.View != slot.link) slot = SlotOf(link.View);  // another view at this place since the last run
    if (!slot.trigger) {
      if (link.View) link.Get<views::DistanceTriggerView>();  // a view of another kind: the usual error
      continue;
    }
    // Activity changes only with the scene's structure; a trigger fired earlier in this walk may
    // have switched objects, so from then on each is asked again.
    if (engine::detail::sceneStructureVersion != _slotsStructure) slot.active = ActiveTrigger(*slot.trigger);
    if (!slot.active) continue;
    const engine::Vec3 at(slot.transform->localToWorldMatrix()[3]);
    const float radius = slot.radius;
    // Squared first, with a margin well above rounding, so that only a near case pays the root;
    // the decision itself is the exact distance against the radius.
    const float clearlyOut = radius * radius * (1.f + 1e-4f);
    for (const engine::Vec3& interactor : _interactorPositions) {
      const engine::Vec3 d = interactor - at;
      if (d.x * d.x + d.y * d.y + d.z * d.z > clearlyOut) continue;
      if (glm::distance(interactor, at) > radius) continue;
      _triggerEntity = _triggers.entity(i);
      _triggerView = slot.trigger;
      Fire();
    }
  }
  // Slots read before a change in this walk may be out of date: all are read again next run.
  if (engine::detail::sceneStructureVersion != _slotsStructure) _slotsStructure = 0;
  _triggerEntity = {};
  _triggerView = nullptr;
}

bool TriggersDistanceSystem::ActiveTrigger(const views::DistanceTriggerView& trigger) {
  const engine::Object& object = trigger.object();
  return object.activeSelf() && object.activeInHierarchy();
}

TriggersDistanceSystem::Slot TriggersDistanceSystem::SlotOf(views::ILinkable* link) {
  Slot slot;
  slot.link = link;
  slot.trigger = _asTrigger(link);
  if (slot.trigger) {
    slot.transform = &slot.trigger->transform();
    slot.radius = slot.trigger->GetTriggerDistance();
    slot.active = ActiveTrigger(*slot.trigger);
  }
  return slot;
}

// A slot per place in the walk, kept across runs: the view's cast, transform, radius (scene data)
// and activity are looked up again only when another view takes the place or the scene's structure
// changes.
void TriggersDistanceSystem::RefreshSlots(size_t count) {
  if (_slots.size() != count) {
    _slots.resize(count);
    _slotsStructure = 0;
  }
  if (engine::detail::sceneStructureVersion == _slotsStructure) return;
  for (size_t i = 0; i < count; ++i) _slots[i] = SlotOf(_triggers.get<LinkComponent>(i).View);
  _slotsStructure = engine::detail::sceneStructureVersion;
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
