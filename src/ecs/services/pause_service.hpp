#pragma once
// Pauses and resumes the level from the in-game menu.
#include <memory>

#include "di/inject.hpp"
#include "entities/world.hpp"

namespace ecs::services {

class IPauseService {
 public:
  virtual ~IPauseService() = default;
  virtual void PauseGame(bool value) = 0;
};

class PauseService : public IPauseService {
 public:
  using Inject = di::Inject<entities::World>;
  using Interfaces = di::Interfaces<IPauseService>;

  explicit PauseService(std::shared_ptr<entities::World> world) : _world(std::move(world)) {}
  // Requests Pause, or Play when false.
  void PauseGame(bool value) override;

 private:
  std::shared_ptr<entities::World> _world;
};

}  // namespace ecs::services
