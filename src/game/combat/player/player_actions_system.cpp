/*
 * Turns presses and releases into level state requests, keeps the knight facing the current enemy
 * and completes the level at the finish point. Each run copies the level state once, so its
 * presses and releases are all judged by the same state, even after one of them has requested
 * another. Presses are handled before releases and both write the same request component, so a
 * release's request replaces that of a press from the same run.
 */
#include "game/combat/player/player_actions_system.hpp"

#include <cmath>

#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/util/facing.hpp"

namespace ecs::game::systems::combat {

using namespace components;

void PlayerActionsSystem::inject(entities::World& world) {
  _world = &world;
  _gameStage = world.filter<entities::Inc<GameStageComponent>>();
  _down = world.filter<entities::Inc<EventInputDownComponent>>();
  _up = world.filter<entities::Inc<EventInputUpComponent>>();
  _player = world.filter<entities::Inc<PlayerComponent, LinkComponent>>();
  _currenNpc = world.filter<entities::Inc<NpcComponent, LinkComponent, CurrentNpcComponent>>();
  _levelState = world.filter<entities::Inc<LevelStateComponent>, entities::Exc<PlayerComponent>>();
}

// A missing point is remembered, so the search and the error happen once rather than every frame.
// Missing screen variables set no such mark, and a later call tries again.
const engine::Transform* PlayerActionsSystem::Finish() {
  if (_finishMissing || !_screenVariables) return nullptr;
  if (const engine::Transform* finish = _screenVariables->FindTransformPoint(PLAYER_FINISH)) return finish;
  _finishMissing = true;
  engine::log::error(std::string("[PlayerActionsSystem] The scene has no \"") + PLAYER_FINISH +
                     "\" point; the level can't be completed");
  return nullptr;
}

void PlayerActionsSystem::run() {
  if (_gameStage.empty()) return;
  const EGameStage stage = _gameStage.get<GameStageComponent>(0).Value;
  if (stage == EGameStage::Lose || stage == EGameStage::Complete) return;
  if (_levelState.empty()) return;
  _levelStateComponent = _levelState.get<LevelStateComponent>(_levelState.count() - 1);
  // Cleared first, so that a view from an earlier run isn't used when there is no knight now.
  _playerView = nullptr;
  for (size_t i = 0, n = _player.count(); i < n; ++i) _playerView = _asPlayer(_player.get<LinkComponent>(i).View);
  if (!_playerView) return;

  if (const engine::Transform* finish = Finish()) {
    if (engine::math::distance(_playerView->Transform().position(), finish->position()) < FINISH_DISTANCE) {
      utils::EcsExtensions::SetStage(*_world, EGameStage::Complete);
      // Input that arrives in the run that completes the level is not handled.
      return;
    }
  }
  FaceEnemy();
  Press();
  Release();
}

// With several current enemies the turns add up: each one starts from the rotation the one before
// it left.
void PlayerActionsSystem::FaceEnemy() {
  for (size_t i = 0, n = _currenNpc.count(); i < n; ++i) {
    _npcView = _asNpc(_currenNpc.get<LinkComponent>(i).View);
    if (!_npcView) continue;
    engine::Transform& knight = _playerView->Transform();
    const engine::Vec3 forward = knight.forward();
    _playerPos = engine::Vec3(forward.x, 0.f, forward.z);
    const engine::Vec3 enemy = _npcView->Transform().position();
    const engine::Vec3 self = knight.position();
    _npcPos = engine::Vec3(enemy.x - self.x, 0.f, enemy.z - self.z);
    // Unlike the enemy's turn on arrival, this one starts from the knight's own facing and is
    // scaled by the frame time, so it is spread over frames.
    const engine::Vec3 look = engine::math::rotateTowards(_playerPos, _npcPos, engine::Time::deltaTime() * TURN_SPEED, TURN_MAGNITUDE);
    if (!::game::combat::util::LookRotationFlat(look, _newRotation)) continue;  // no direction to face
    knight.setRotation(_newRotation);
  }
}

void PlayerActionsSystem::Press() {
  for (size_t i = 0, n = _down.count(); i < n; ++i) {
    switch (_levelStateComponent.State) {
      case ELevelState::BeforeContrAttack:
        // The copied state stays BeforeContrAttack for the whole run, so without this flag a
        // second press would ask for the counterattack again. Release clears it when a shield goes
        // down in Block.
        if (!_alreadyAttacked) {
          _alreadyAttacked = true;
          Request(ELevelState::ContrAttack);
        }
        break;
      case ELevelState::PreBlock:
      case ELevelState::WaitingForAttack:
        // A blow judged earlier in this run found the shield down; a press now is too late for it
        // and must not wipe the hit out.
        if (PendingRequest() == ELevelState::TakeDamage) break;
        Request(ELevelState::Block);
        break;
      default:
        break;
    }
  }
}

void PlayerActionsSystem::Release() {
  for (size_t i = 0, n = _up.count(); i < n; ++i) {
    const ELevelState state = _levelStateComponent.State;
    // The sword is left alone while a counterattack is about to start or under way; the shield
    // goes back on every release.
    if (state != ELevelState::BeforeContrAttack && state != ELevelState::ContrAttack) _playerView->DoSwordBack();
    _playerView->ShieldBack();
    if (state != ELevelState::Block) continue;
    _alreadyAttacked = false;
    // Each enemy's request overwrites the one before, so the last decides: a staggered enemy
    // followed by a walking one gives PreBlock. With no current enemy nothing is requested.
    for (size_t j = 0, m = _currenNpc.count(); j < m; ++j)
      Request(_currenNpc.get<NpcComponent>(j).State == ENpcState::Stagger ? ELevelState::BeforeContrAttack
                                                                          : ELevelState::PreBlock);
  }
}

std::optional<ELevelState> PlayerActionsSystem::PendingRequest() const {
  if (_levelState.empty()) return std::nullopt;
  const entities::Entity level = _levelState.entity(_levelState.count() - 1);
  // Asked first because get adds a component that is missing, and merely looking would then create
  // a request.
  if (!level.has<EventChangeLevelStateComponent>()) return std::nullopt;
  return level.get<EventChangeLevelStateComponent>().State;
}

// Writes to the last level entity, the same one run copied its state from, and replaces a request
// already waiting there.
void PlayerActionsSystem::Request(ELevelState state) {
  if (_levelState.empty()) return;
  _levelState.entity(_levelState.count() - 1).get<EventChangeLevelStateComponent>().State = state;
}

}  // namespace ecs::game::systems::combat
