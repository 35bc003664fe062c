#pragma once
// Generic event and timer components over another component type T.

namespace ecs::core {

// Markers only: empty, so the events stay flags.
struct IEventAddComponent {};
struct IEventRemoveComponent {};

// T was just added to the entity; consumed by a reactive system over it.
template <class T>
struct EventAddComponent : IEventAddComponent {};

// T was just removed from the entity; consumed by the second filter of a two-event reactive system.
template <class T>
struct EventRemoveComponent : IEventRemoveComponent {};

// Seconds since the timer T was added to the entity.
template <class T>
struct ElapsedTimeComponent {
  float Value = 0.f;
};

}  // namespace ecs::core
