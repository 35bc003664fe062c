#pragma once
// Subtracts requested damage from health, reports the knight's health and marks a fighter whose
// health is used up for death.
#include <cstdint>
#include <memory>
#include <vector>

#include "di/inject.hpp"
#include "di/signal_bus.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"
#include "game/combat/views/fighter_views.hpp"

namespace ecs::game::systems::combat {

class DamageRegisterSystem : public core::IEcsUpdateSystem {
 public:
  using Inject = di::Inject<di::SignalBus>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  explicit DamageRegisterSystem(std::shared_ptr<di::SignalBus> signalBus) : _signalBus(std::move(signalBus)) {}

  void inject(entities::World& world) override;
  void run() override;

 private:
  using Events = entities::Filter<
      entities::Inc<components::HpComponent, components::LinkComponent, components::EventTakeDamageComponent>>;

  std::shared_ptr<di::SignalBus> _signalBus;
  entities::World* _world = nullptr;
  Events _events;
  views::ViewCaster<views::IHasHp> _asHasHp;
  std::vector<int32_t> _knightHp;  // the knight's health after this run's blows, reported after the walk
  struct Unfit {
    entities::EntityId id;
    bool linked;  // a view of another kind rather than none
  };
  std::vector<Unfit> _unfit;  // fighters without a fitting view, reported after the walk
};

}  // namespace ecs::game::systems::combat
