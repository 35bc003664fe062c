#pragma once
// The level clock: runs only in play, reports each new whole second.
#include <limits>

#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"

namespace ecs::game::systems::game_cycle {

// In the group twice (with the init systems and with the update systems), so each step adds
// half of the frame time.
class GameTimerSystem : public core::IEcsUpdateSystem, public entities::IInitSystem {
 public:
  using Interfaces =
      di::Interfaces<core::IEcsUpdateSystem, entities::IInitSystem, entities::IRunSystem, entities::ISystem>;

  void inject(entities::World& world) override;
  void init() override;
  void run() override;

  float Timer() const { return _timer; }
  int CacheSecond() const { return _cacheSecond; }

 private:
  entities::Filter<entities::Inc<components::GameStageComponent>> _stages;
  entities::Filter<entities::Inc<components::TimerComponent>> _timers;
  int _cacheSecond = std::numeric_limits<int>::max();
  float _timer = 0.f;
};

}  // namespace ecs::game::systems::game_cycle
