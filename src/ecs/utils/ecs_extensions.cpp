/*
 * Shared lookups and small writes on entities: finding the stage entity, requesting a stage,
 * linking views and searching by identifier.
 */
#include "ecs/utils/ecs_extensions.hpp"

namespace ecs::utils {

using namespace game::components;

entities::Entity EcsExtensions::GetGameStage(entities::World& world) {
  auto filter = world.filter<entities::Inc<GameStageComponent>>();
  if (filter.empty()) throw std::logic_error("[EcsExtensions] There is no game stage entity yet");
  return filter.entity(0);
}

void EcsExtensions::SetStage(entities::World& world, EGameStage stage) {
  // A second request before the first is handled overwrites it: Pause followed by Play leaves
  // Play.
  GetGameStage(world).get<ChangeStageComponent>().Value = stage;
}

void EcsExtensions::LinkView(entities::Entity entity, views::ILinkable* view) {
  entity.get<LinkComponent>().View = view;
  // A null view still replaces the stored link, but there is nothing to call back.
  if (view) view->Link(entity);
}

// Scans linearly and returns the first match, or the null entity.
entities::Entity EcsExtensions::GetEntityWithUid(entities::World& world, Uid uid) {
  auto filter = world.filter<entities::Inc<UIdComponent>>();
  for (size_t i = 0, n = filter.count(); i < n; ++i)
    if (filter.get<UIdComponent>(i).Value == uid) return filter.entity(i);
  return {};
}

void EcsExtensions::DeclareOneFrameEvents(entities::Systems& systems) {
  systems.oneFrame<TimerTickEventComponent>()
      .oneFrame<PointerUpComponent>()
      .oneFrame<PointerDragComponent>()
      .oneFrame<PointerDownComponent>();
}

}  // namespace ecs::utils
