/*
 * Strips the down, hold-and-drag and up events from whichever entities carry them. inject builds
 * one filter per event type and run hands each to the same clear helper. It has to run after the
 * readers of these events, since nothing is left for them afterwards.
 */
#pragma once
// Deletes the frame's input events once every combat system has seen them.
#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "entities/world.hpp"

namespace ecs::game::systems::combat {

class PlayerInputCleanUpSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void inject(entities::World& world) override {
    _eventDown = world.filter<entities::Inc<components::EventInputDownComponent>>();
    _eventHoldAndDrag = world.filter<entities::Inc<components::EventInputHoldAndDragComponent>>();
    _eventUp = world.filter<entities::Inc<components::EventInputUpComponent>>();
  }

  void run() override {
    clear<components::EventInputDownComponent>(_eventDown);
    clear<components::EventInputHoldAndDragComponent>(_eventHoldAndDrag);
    clear<components::EventInputUpComponent>(_eventUp);
  }

 private:
  template <class T, class F>
  static void clear(const F& filter) {
    if (filter.empty()) return;  // the usual frame: an empty walk needs no lock
    // Deleting T takes the entity out of the very filter being walked. The lock is held for the
    // whole loop so that the index and the count read at its start stay good.
    auto lock = filter.lock();
    for (size_t i = 0, n = filter.count(); i < n; ++i) filter.entity(i).template del<T>();
  }

  entities::Filter<entities::Inc<components::EventInputDownComponent>> _eventDown;
  entities::Filter<entities::Inc<components::EventInputHoldAndDragComponent>> _eventHoldAndDrag;
  entities::Filter<entities::Inc<components::EventInputUpComponent>> _eventUp;
};

}  // namespace ecs::game::systems::combat
