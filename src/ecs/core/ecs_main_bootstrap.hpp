#pragma once
// Builds the systems group once, initialises it with the scene, runs it every frame and tears it
// down with the world when the scene ends.
#include <memory>
#include <vector>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "entities/systems.hpp"

namespace ecs::core {

class EcsMainBootstrap : public di::IInitializable, public di::ITickable, public di::IDisposable {
 public:
  using Inject = di::Inject<entities::World, di::All<IEcsUpdateSystem>, di::All<entities::IInitSystem>>;
  using Interfaces = di::Interfaces<di::IInitializable, di::ITickable, di::IDisposable>;

  // The init systems join the group before the update systems, so a system in both lists takes
  // part twice; the one-frame removers come last.
  EcsMainBootstrap(std::shared_ptr<entities::World> world, std::vector<std::shared_ptr<IEcsUpdateSystem>> updateSystems,
                   std::vector<std::shared_ptr<entities::IInitSystem>> initSystems);

  void initialize() override;
  void tick() override;
  void dispose() override;

  entities::Systems& Systems() { return *_initUpdateSystems; }
  entities::World& World() { return *_world; }

 private:
  const std::shared_ptr<entities::World> _world;
  const std::unique_ptr<entities::Systems> _initUpdateSystems;
  bool _disposed = false;
};

}  // namespace ecs::core
