/*
 * Checks whether the current enemies, taken in filter order, have walked up to the knight, and
 * starts the attack of those that have. An arrived enemy is turned, its agent is stopped and a
 * PrepareToAttack request is left on its entity; NpcStateSystem enters that state later. The walk
 * ends at the first enemy that isn't ready, so those behind it wait.
 */
#include "game/combat/npc/npc_actions_system.hpp"

#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/util/facing.hpp"

namespace ecs::game::systems::combat {

using namespace components;

void NpcActionsSystem::inject(entities::World& world) {
  _gameStage = world.filter<entities::Inc<GameStageComponent>>();
  _player = world.filter<entities::Inc<PlayerComponent, LinkComponent>>();
  _npc = world.filter<entities::Inc<NpcComponent, LinkComponent, CurrentNpcComponent>>();
  _levelState = world.filter<entities::Inc<LevelStateComponent>, entities::Exc<PlayerComponent>>();
}

void NpcActionsSystem::run() {
  // A missing game stage doesn't stop the run, only a lost one does; PlayerActionsSystem, in
  // contrast, does nothing without a stage.
  if (!_gameStage.empty() && _gameStage.get<GameStageComponent>(0).Value == EGameStage::Lose) return;
  if (_levelState.empty()) return;
  _levelStateComponent = _levelState.get<LevelStateComponent>(_levelState.count() - 1);
  const ELevelState s = _levelStateComponent.State;
  if (s != ELevelState::WaitingForAttack && s != ELevelState::PreBlock && s != ELevelState::Block) return;
  // The walk below stops at the first enemy not walking up; most frames that is the first, which
  // needs no lock to be seen.
  if (_npc.empty() || _npc.get<NpcComponent>(0).State != ENpcState::Move) return;
  _playerView = nullptr;
  for (size_t i = 0, n = _player.count(); i < n; ++i) _playerView = _asPlayer(_player.get<LinkComponent>(i).View);
  if (!_playerView) return;

  // The walk adds request components to enemies while it reads the list by index, so the list is
  // held steady.
  auto lock = _npc.lock();
  for (size_t i = 0, n = _npc.count(); i < n; ++i) {
    _npcView = _asNpc(_npc.get<LinkComponent>(i).View);
    if (!_npcView) break;
    if (_npc.get<NpcComponent>(i).State != ENpcState::Move) break;
    engine::nav::NavAgent* agent = _npcView->GetAgent();
    const float stopping = agent ? agent->stoppingDistance : 0.f;
    const engine::Vec3 knight = _playerView->Transform().position();
    const engine::Vec3 enemy = _npcView->Transform().position();
    // With a stopping distance of 1.5, an enemy 1.9 away leaves 0.4 and has arrived, while one 2.1
    // away leaves 0.6 and ends the walk. Without an agent the full distance counts.
    if (engine::math::distance(knight, enemy) - stopping > STOP_TOLERANCE) break;

    const engine::Vec3 toKnight(knight.x - enemy.x, 0.f, knight.z - enemy.z);
    const engine::Vec3 forward = _playerView->Transform().forward();
    // The turn starts from the direction to the knight, not from the enemy's present facing, so
    // its earlier rotation has no part in the result.
    const engine::Vec3 look = engine::math::rotateTowards(toKnight, engine::Vec3(forward.x, 0.f, forward.z),
                                                    engine::Time::deltaTime(), TURN_MAGNITUDE);
    engine::Quat rotation;
    // Without a usable direction the enemy keeps its rotation, but it still stops and prepares its
    // attack.
    if (::game::combat::util::LookRotationFlat(look, rotation)) _npcView->Transform().setRotation(rotation);
    if (agent) agent->setIsStopped(true);
    _npc.entity(i).get<EventChangeNpcStateComponent>().State = ENpcState::PrepareToAttack;
  }
}

}  // namespace ecs::game::systems::combat
