#pragma once
// Entity helpers that every system and screen of the game uses.
#include "ecs/core/event_components.hpp"
#include "ecs/game/components/components.hpp"
#include "entities/systems.hpp"
#include "entities/world.hpp"

namespace ecs::utils {

struct EcsExtensions {
  // The first entity with T, or the null entity.
  template <class T>
  static entities::Entity GetEntity(entities::World& world) {
    auto filter = world.filter<entities::Inc<T>>();
    return filter.empty() ? entities::Entity{} : filter.entity(0);
  }

  // The game-stage entity (it exists from the group's initialisation on).
  static entities::Entity GetGameStage(entities::World& world);

  // The only way to request a stage change.
  static void SetStage(entities::World& world, game::components::EGameStage stage);

  // Gets or adds T and its add event; returns the entity's own T to fill in place.
  template <class T>
  static T& GetAndFire(entities::Entity entity) {
    entity.get<T>();
    entity.get<core::EventAddComponent<T>>();
    return entity.get<T>();  // re-read: adding the event may not move T, but stay safe
  }

  // Gets or adds T and its elapsed time (an existing timer keeps its value).
  template <class T>
  static T& AddTimer(entities::Entity entity) {
    entity.get<T>();
    entity.get<core::ElapsedTimeComponent<T>>();
    return entity.get<T>();
  }

  template <class T>
  static void DelTimer(entities::Entity entity) {
    entity.del<T>();
    entity.del<core::ElapsedTimeComponent<T>>();
  }

  // Sets the entity's link first, so the view's own set-up can already see it.
  static void LinkView(entities::Entity entity, views::ILinkable* view);

  template <class T>
  static T* GetView(entities::Entity entity) {
    return entity.get<game::components::LinkComponent>().Get<T>();
  }

  static entities::Entity GetEntityWithUid(entities::World& world, Uid uid);

  static void DeclareOneFrameEvents(entities::Systems& systems);
};

}  // namespace ecs::utils
