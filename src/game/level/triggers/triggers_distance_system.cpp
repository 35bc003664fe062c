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
  RereadMovedBlocks();
  for (size_t i = 0; i < n; ++i) {
    // While nothing has fired in this walk, the places that need no more than the distance check
    // (the usual case) are skipped in one call-free pass.
    if (engine::detail::sceneStructureVersion == _slotsStructure) {
      i = NextToVisit(i, n);
      if (i == n) break;
    }
    Visit(i);
  }
  // Slots read before a change in this walk may be out of date: all are read again next run.
  if (engine::detail::sceneStructureVersion != _slotsStructure) _slotsStructure = 0;
  _triggerEntity = {};
  _triggerView = nullptr;
}

// The first place from `from` on that Visit would do anything at (another view, not a trigger, an
// interactor within reach), `count` if none. Reads only and calls nothing, so the loop stays in
// registers; the usual case, one interactor, has a loop of its own.
size_t TriggersDistanceSystem::NextToVisit(size_t from, size_t count) const {
  const engine::Vec3* const interactors = _interactorPositions.data();
  const size_t interactorCount = _interactorPositions.size();
  if (interactorCount == 1) {
    const engine::Vec3 only = interactors[0];
    return NextToVisit(from, count, [only](const engine::Vec3& at, float clearlyOut) {
      const engine::Vec3 d = only - at;
      return !(d.x * d.x + d.y * d.y + d.z * d.z > clearlyOut);  // as Visit decides, NaN included
    });
  }
  return NextToVisit(from, count, [interactors, interactorCount](const engine::Vec3& at, float clearlyOut) {
    for (size_t j = 0; j < interactorCount; ++j) {
      const engine::Vec3 d = interactors[j] - at;
      if (!(d.x * d.x + d.y * d.y + d.z * d.z > clearlyOut)) return true;
    }
    return false;
  });
}

template <class Near>
size_t TriggersDistanceSystem::NextToVisit(size_t from, size_t count, Near near) const {
  views::ILinkable* const* const links = _links.data();
  const Hot* const hots = _hot.data();
  for (size_t i = from; i < count; ++i) {
    if (_triggers.get<LinkComponent>(i).View != links[i]) return i;
    const Hot& hot = hots[i];
    if (!hot.trigger) return i;
    if (hot.active && near(hot.at, hot.radius * hot.radius * kClearMargin)) return i;
  }
  return count;
}

void TriggersDistanceSystem::Visit(size_t i) {
  const LinkComponent& link = _triggers.get<LinkComponent>(i);
  if (link.View != _links[i]) Take(i, link.View);  // another view at this place since the last run
  Hot& hot = _hot[i];
  if (!hot.trigger) {
    if (link.View) link.Get<views::DistanceTriggerView>();  // a view of another kind: the usual error
    return;
  }
  // Activity changes only with the scene's structure; a trigger fired earlier in this walk may have
  // switched objects (and so run their code), so from then on each is asked again, and its position
  // read again too.
  if (engine::detail::sceneStructureVersion != _slotsStructure) {
    const Slot& slot = _slots[i];
    hot.active = ActiveTrigger(*slot.trigger);
    hot.at = engine::Vec3(slot.transform->localToWorldMatrix()[3]);
  }
  if (!hot.active) return;
  const engine::Vec3 at = hot.at;
  const float radius = hot.radius;
  // Squared first, with a margin well above rounding, so that only a near case pays the root; the
  // decision itself is the exact distance against the radius.
  const float clearlyOut = radius * radius * kClearMargin;
  for (const engine::Vec3& interactor : _interactorPositions) {
    const engine::Vec3 d = interactor - at;
    if (d.x * d.x + d.y * d.y + d.z * d.z > clearlyOut) continue;
    if (glm::distance(interactor, at) > radius) continue;
    _triggerEntity = _triggers.entity(i);
    _triggerView = _slots[i].trigger;
    Fire();
  }
}

bool TriggersDistanceSystem::ActiveTrigger(const views::DistanceTriggerView& trigger) {
  const engine::Object& object = trigger.object();
  return object.activeSelf() && object.activeInHierarchy();
}

// Reads the view at place i: its cast, transform, block, radius (scene data), activity and position.
void TriggersDistanceSystem::Take(size_t i, views::ILinkable* link) {
  _links[i] = link;
  Slot& slot = _slots[i];
  Hot& hot = _hot[i];
  slot = Slot{};
  hot = Hot{};
  slot.link = link;
  slot.trigger = _asTrigger(link);
  if (!slot.trigger) return;
  slot.transform = &slot.trigger->transform();
  slot.block = BlockOf(slot.transform->worldBlock());
  hot.trigger = true;
  hot.radius = slot.trigger->GetTriggerDistance();
  hot.active = ActiveTrigger(*slot.trigger);
  hot.at = engine::Vec3(slot.transform->localToWorldMatrix()[3]);
}

uint32_t TriggersDistanceSystem::BlockOf(engine::detail::TransformHierarchy& hierarchy) {
  // Triggers made together mostly share a block: the last one found is the usual answer.
  if (!_blocks.empty() && _blocks.back().hierarchy == &hierarchy) return static_cast<uint32_t>(_blocks.size() - 1);
  const auto [it, added] = _blockIndex.try_emplace(&hierarchy, static_cast<uint32_t>(_blocks.size()));
  if (added) _blocks.push_back({&hierarchy, hierarchy.worldChangeStamp()});
  return it->second;
}

// The positions kept for the triggers of every block in which anything moved since they were read.
void TriggersDistanceSystem::RereadMovedBlocks() {
  _movedBlocks.assign(_blocks.size(), 0);
  bool any = false;
  for (size_t b = 0; b < _blocks.size(); ++b)
    if (_blocks[b].hierarchy->worldChangeStamp() != _blocks[b].seen) {
      _movedBlocks[b] = 1;
      any = true;
    }
  if (!any) return;
  for (size_t i = 0; i < _hot.size(); ++i)
    if (_hot[i].trigger && _movedBlocks[_slots[i].block])
      _hot[i].at = engine::Vec3(_slots[i].transform->localToWorldMatrix()[3]);
  for (size_t b = 0; b < _blocks.size(); ++b)
    if (_movedBlocks[b]) _blocks[b].seen = _blocks[b].hierarchy->worldChangeStamp();
}

// A place per trigger in the walk, kept across runs, read again whole only when the scene's structure
// changes (which is also when transform blocks come, go or trade entries).
void TriggersDistanceSystem::RefreshSlots(size_t count) {
  if (_slots.size() != count) {
    _links.resize(count);
    _hot.resize(count);
    _slots.resize(count);
    _slotsStructure = 0;
  }
  if (engine::detail::sceneStructureVersion == _slotsStructure) return;
  _blocks.clear();
  _blockIndex.clear();
  for (size_t i = 0; i < count; ++i) Take(i, _triggers.get<LinkComponent>(i).View);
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
