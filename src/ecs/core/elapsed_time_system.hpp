#pragma once
// Systems over a timer T: each run adds the frame time to the entity's elapsed time, then lets the
// subclass compare it with its own limit. Entities destroyed earlier in the walk are skipped.
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/core/event_components.hpp"
#include "engine/core/time.hpp"
#include "entities/world.hpp"

namespace ecs::core {

template <class T>
class ElapsedTimeSystem : public IEcsUpdateSystem {
 public:
  using Filter = entities::Filter<entities::Inc<T, ElapsedTimeComponent<T>>>;

  void inject(entities::World& world) override {
    _world = &world;
    _elapsedTimeFilter = world.filter<entities::Inc<T, ElapsedTimeComponent<T>>>();
  }

  void run() final {
    const Filter& filter = ElapsedTimeFilter();
    const size_t count = filter.count();
    auto lock = filter.lock();
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < count; ++i) {
      const entities::Entity entity = filter.entity(i);
      if (!entity.isAlive()) continue;  // destroyed earlier in this walk
      filter.template get<ElapsedTimeComponent<T>>(i).Value += dt;
      Execute(entity);
    }
  }

  virtual const Filter& ElapsedTimeFilter() const { return _elapsedTimeFilter; }
  virtual void Execute(entities::Entity entity) = 0;

 protected:
  entities::World& world() const { return *_world; }

 private:
  entities::World* _world = nullptr;
  Filter _elapsedTimeFilter;
};

}  // namespace ecs::core
