#pragma once
// The knight each frame: the finish check, facing the current enemy, and the press and release
// turned into requests to the level's combat state.
#include <memory>
#include <optional>

#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "entities/world.hpp"

namespace ecs::views {
class PlayerView;
class NpcView;
}  // namespace ecs::views

namespace ecs::game::systems::combat {

class PlayerActionsSystem : public core::IEcsUpdateSystem {
 public:
  using Inject = di::Inject<utils::ScreenVariables>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  static constexpr const char* PLAYER_FINISH = utils::ScreenVariables::PLAYER_FINISH;
  static constexpr float FINISH_DISTANCE = 1.5f;
  static constexpr float TURN_SPEED = 0.85f;  // radians per second
  static constexpr float TURN_MAGNITUDE = 0.7f;

  explicit PlayerActionsSystem(std::shared_ptr<utils::ScreenVariables> screenVariables)
      : _screenVariables(std::move(screenVariables)) {}

  void inject(entities::World& world) override;
  void run() override;

 private:
  // The finish point, or null (said once) when the scene has none.
  const engine::Transform* Finish();
  void FaceEnemy();
  void Press();
  void Release();
  void Request(components::ELevelState state);
  std::optional<components::ELevelState> PendingRequest() const;

  std::shared_ptr<utils::ScreenVariables> _screenVariables;
  entities::World* _world = nullptr;
  entities::Filter<entities::Inc<components::GameStageComponent>> _gameStage;
  entities::Filter<entities::Inc<components::EventInputDownComponent>> _down;
  entities::Filter<entities::Inc<components::EventInputUpComponent>> _up;
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>> _player;
  entities::Filter<entities::Inc<components::NpcComponent, components::LinkComponent, components::CurrentNpcComponent>>
      _currenNpc;
  // The level-state entity: after the knight's death the knight carries a level state of its own.
  entities::Filter<entities::Inc<components::LevelStateComponent>, entities::Exc<components::PlayerComponent>> _levelState;
  components::LevelStateComponent _levelStateComponent;
  views::PlayerView* _playerView = nullptr;
  views::NpcView* _npcView = nullptr;
  // Every frame: no cross-cast per run.
  views::ViewCaster<views::PlayerView> _asPlayer;
  views::ViewCaster<views::NpcView> _asNpc;
  engine::Quat _newRotation{1.f, 0.f, 0.f, 0.f};
  engine::Vec3 _playerPos{0.f};
  engine::Vec3 _npcPos{0.f};
  bool _alreadyAttacked = false;
  bool _finishMissing = false;
};

}  // namespace ecs::game::systems::combat
