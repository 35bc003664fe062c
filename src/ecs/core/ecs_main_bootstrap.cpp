/*
 * Drives one systems group over a shared world: construction fills the group, initialize starts
 * it, tick steps it and dispose ends it for good. Once disposed, further ticks and disposals do
 * nothing.
 */
#include "ecs/core/ecs_main_bootstrap.hpp"

#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"

namespace ecs::core {

using namespace game::components;

EcsMainBootstrap::EcsMainBootstrap(std::shared_ptr<entities::World> world,
                                   std::vector<std::shared_ptr<IEcsUpdateSystem>> updateSystems,
                                   std::vector<std::shared_ptr<entities::IInitSystem>> initSystems)
    : _world(std::move(world)), _initUpdateSystems(std::make_unique<entities::Systems>(*_world)) {
  for (auto& s : initSystems) _initUpdateSystems->add(s);
  for (auto& s : updateSystems) _initUpdateSystems->add(s);
  utils::EcsExtensions::DeclareOneFrameEvents(*_initUpdateSystems);
}

void EcsMainBootstrap::initialize() {
  // The results are dropped: these calls only ask the world for the filters before any system's
  // init runs.
  _world->filter<entities::Inc<UIdComponent>>();
  _world->filter<entities::Inc<InputComponent>>();
  _world->filter<entities::Inc<CameraComponent>>();
  _world->filter<entities::Inc<LevelStateComponent>>();
  _world->filter<entities::Inc<PlayerComponent>>();
  _initUpdateSystems->init();
}

void EcsMainBootstrap::tick() {
  if (!_disposed) _initUpdateSystems->run();
}

void EcsMainBootstrap::dispose() {
  if (_disposed) return;
  // Set before the teardown, so a tick or dispose reached from a system's destroy returns at once.
  _disposed = true;
  _initUpdateSystems->destroy();
  _world->destroyAll();
}

}  // namespace ecs::core
