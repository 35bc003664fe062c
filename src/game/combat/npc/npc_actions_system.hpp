/*
 * Holds the filters, scratch values and limits of the arrival check. The filters are filled by
 * inject, so it has to come before the first run. The class changes no enemy state itself: it
 * leaves a request on the enemy's entity for NpcStateSystem.
 */
#pragma once
// Notices the current enemy's arrival at the knight: it turns, stops and prepares its attack.
#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"
#include "entities/world.hpp"

namespace ecs::views {
class PlayerView;
class NpcView;
}  // namespace ecs::views

namespace ecs::game::systems::combat {

class NpcActionsSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  // Slack on top of the agent's stopping distance: with a stopping distance of 1, an enemy at 1.4
  // has arrived and one at 1.5 has not.
  static constexpr float STOP_TOLERANCE = 0.45f;
  static constexpr float TURN_MAGNITUDE = 0.1f;

  void inject(entities::World& world) override;
  void run() override;

 private:
  entities::Filter<entities::Inc<components::GameStageComponent>> _gameStage;
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>> _player;
  entities::Filter<entities::Inc<components::NpcComponent, components::LinkComponent, components::CurrentNpcComponent>>
      _npc;
  entities::Filter<entities::Inc<components::LevelStateComponent>, entities::Exc<components::PlayerComponent>>
      _levelState;
  components::LevelStateComponent _levelStateComponent;
  // Scratch for run, not owned: the view of the enemy looked at last.
  views::NpcView* _npcView = nullptr;
  views::PlayerView* _playerView = nullptr;
  // Every frame: no cross-cast per run.
  views::ViewCaster<views::PlayerView> _asPlayer;
  views::ViewCaster<views::NpcView> _asNpc;
};

}  // namespace ecs::game::systems::combat
