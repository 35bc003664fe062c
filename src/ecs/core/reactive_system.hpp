#pragma once
// Systems that react to an event component: each entity carrying it is handled once per run,
// and the event is deleted afterwards unless the subclass keeps it. An entity destroyed earlier in
// the same walk is skipped.
#include <vector>

#include "ecs/core/ecs_update_system.hpp"
#include "entities/world.hpp"

namespace ecs::core {

template <class T1, class T2 = void>
class ReactiveSystem;

template <class T>
class ReactiveSystem<T, void> : public IEcsUpdateSystem {
 public:
  using Filter = entities::Filter<entities::Inc<T>>;

  void inject(entities::World& world) override {
    _world = &world;
    _reactiveFilter = world.filter<entities::Inc<T>>();
    InjectFilters(world);
  }

  // The count is read once: entities that gain T during the walk wait for the next run.
  void run() final {
    const Filter& filter = ReactiveFilter();
    const size_t count = filter.count();
    if (count == 0) return;  // most frames: no event, and an empty walk needs no lock
    if (!DeleteEvent()) {
      auto lock = filter.lock();
      BeforeWalk();
      for (size_t i = 0; i < count; ++i) {
        const entities::Entity entity = filter.entity(i);
        if (entity.isAlive() && EntityFilter(entity)) Execute(entity);
      }
      return;
    }
    // Consumed events walk a copy of the list instead of a locked filter: each deletion then
    // takes effect at once rather than queueing for the end of the lock, which costs as much
    // again. The handles carry generations, so an entity destroyed (and its id reused) meanwhile
    // is skipped all the same.
    _walk.clear();
    for (size_t i = 0; i < count; ++i) _walk.push_back(filter.entity(i));
    BeforeWalk();
    for (const entities::Entity& entity : _walk) {
      if (!entity.isAlive()) continue;
      if (EntityFilter(entity)) Execute(entity);
      entity.template del<T>();
    }
  }

  virtual const Filter& ReactiveFilter() const { return _reactiveFilter; }
  virtual bool EntityFilter(entities::Entity) { return true; }
  virtual bool DeleteEvent() const { return true; }
  virtual void Execute(entities::Entity entity) = 0;

 protected:
  // Once per run that has events, before the first: what every Execute of the run shares.
  virtual void BeforeWalk() {}
  // Subclasses create their extra filters here.
  virtual void InjectFilters(entities::World&) {}
  entities::World& world() const { return *_world; }

 private:
  entities::World* _world = nullptr;
  Filter _reactiveFilter;
  std::vector<entities::Entity> _walk;  // kept, so a run allocates nothing
};

template <class T1, class T2>
class ReactiveSystem : public IEcsUpdateSystem {
 public:
  using Filter1 = entities::Filter<entities::Inc<T1>>;
  using Filter2 = entities::Filter<entities::Inc<T2>>;

  void inject(entities::World& world) override {
    _world = &world;
    _reactiveFilter = world.filter<entities::Inc<T1>>();
    _reactiveFilter2 = world.filter<entities::Inc<T2>>();
    InjectFilters(world);
  }

  void run() final {
    walk<T1>(ReactiveFilter(), true);
    walk<T2>(ReactiveFilter2(), false);
  }

  virtual const Filter1& ReactiveFilter() const { return _reactiveFilter; }
  virtual const Filter2& ReactiveFilter2() const { return _reactiveFilter2; }
  virtual bool EntityFilter(entities::Entity) { return true; }
  virtual bool DeleteEvent() const { return true; }
  virtual void Execute(entities::Entity entity, bool added) = 0;

 protected:
  virtual void InjectFilters(entities::World&) {}
  entities::World& world() const { return *_world; }

 private:
  template <class T, class F>
  void walk(const F& filter, bool added) {
    const size_t count = filter.count();
    if (count == 0) return;
    auto lock = filter.lock();
    for (size_t i = 0; i < count; ++i) {
      const entities::Entity entity = filter.entity(i);
      if (!entity.isAlive()) continue;
      if (EntityFilter(entity)) Execute(entity, added);
      if (DeleteEvent()) entity.template del<T>();
    }
  }

  entities::World* _world = nullptr;
  Filter1 _reactiveFilter;
  Filter2 _reactiveFilter2;
};

}  // namespace ecs::core
