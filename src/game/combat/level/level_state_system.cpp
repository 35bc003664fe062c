/*
 * Carries out requested level states: each becomes animation, camera, vibration and cue effects on
 * the knight's side and state requests for the current enemies. Execute finds the knight's view
 * first, and the helpers it calls rely on that view being set. Stop fills the queue of waiting
 * enemies and SetCurrentMove takes them from it one at a time, returning the level to Move when
 * none is left. Delayed steps run later from tweens on the knight's transform, so they must check
 * what may have changed since.
 */
#include "game/combat/level/level_state_system.hpp"

#include <algorithm>

#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "ecs/views/camera_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/combat/level/parry_timing.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/util/view_of.hpp"
#include "tween/transform_tweens.hpp"

namespace ecs::game::systems::combat {

using namespace components;
using ::game::combat::util::ViewOf;
using Cues = ::game::combat::cues::EFightCue;

namespace {
constexpr float PUNCH_TIME = 0.45f;
constexpr int64_t VIBRATE_PARRY = 300, VIBRATE_HIT = 370, VIBRATE_DEATH = 450;
constexpr float STAGGER_FX_TIME = 1.f;
// Seconds from the start of the counter, each its own delay. The trail is lit from 0.15 to 0.4, so
// the blow at 0.3 falls inside it.
constexpr float TRAIL_ON = 0.15f, TRAIL_OFF = 0.4f, BLOW_LANDS = 0.3f, SWORD_IDLE_AFTER = 1.2f;
constexpr float AFTER_CONTR_ATTACK_REST = 0.5f;
struct CameraMove {
  engine::Transform* (views::PlayerView::*point)() const;
  float duration, delay;
};
// All three moves drive the same camera, so each has to end before the next begins: 0.13 + 0.115 =
// 0.245 comes before 0.31, 0.31 + 0.22 = 0.53 before 0.72, and the last ends at 0.85.
constexpr CameraMove CAMERA_MOVES[] = {{&views::PlayerView::CameraAttack1, 0.115f, 0.13f},
                                       {&views::PlayerView::CameraAttack2, 0.22f, 0.31f},
                                       {&views::PlayerView::CameraAttack0, 0.13f, 0.72f}};
}  // namespace

void LevelStateSystem::Vibrate(int64_t milliseconds) const {
  if (_vibrationService) _vibrationService->Vibrate(milliseconds);
}

void LevelStateSystem::Cue(::game::combat::cues::EFightCue cue, engine::Transform* fighter) const {
  if (_cues) _cues->OnFightCue(cue, fighter);
}

void LevelStateSystem::InjectFilters(entities::World& world) {
  _player = world.filter<entities::Inc<PlayerComponent, LinkComponent>>();
  _camera = world.filter<entities::Inc<CameraComponent, LinkComponent>>();
  _npcs = world.filter<entities::Inc<NpcComponent, LinkComponent, ActivatedComponent>>();
  _currentNpc = world.filter<entities::Inc<NpcComponent, LinkComponent, CurrentNpcComponent>>();
}

// isAlive is asked first because the queue keeps entity handles across calls, and an enemy may be
// gone by the time its turn comes.
bool LevelStateSystem::Fightable(const entities::Entity& enemy) {
  return enemy.isAlive() && enemy.has<NpcComponent>() && enemy.get<NpcComponent>().State != ENpcState::Death &&
         !enemy.has<DeadComponent>() && !enemy.has<IsDestroyedComponent>();
}

// The current marker alone doesn't prove a fight is on, since an enemy that has died may still
// carry it.
bool LevelStateSystem::HasLiveCurrent() const {
  for (size_t i = 0, n = _currentNpc.count(); i < n; ++i)
    if (Fightable(_currentNpc.entity(i))) return true;
  return false;
}

bool LevelStateSystem::AnyCurrentIn(ENpcState state) const {
  for (size_t i = 0, n = _currentNpc.count(); i < n; ++i)
    if (_currentNpc.get<NpcComponent>(i).State == state) return true;
  return false;
}

// Leaves a request on each current enemy; NpcComponent's own State isn't touched here. With no
// current enemy it does nothing.
void LevelStateSystem::RequestCurrent(ENpcState state) {
  auto lock = _currentNpc.lock();
  for (size_t i = 0, n = _currentNpc.count(); i < n; ++i)
    _currentNpc.entity(i).get<EventChangeNpcStateComponent>().State = state;
}

void LevelStateSystem::Execute(entities::Entity entity) {
  // Cleared on each call so that a view from an earlier request is never used once the knight is
  // gone.
  _playerView = nullptr;
  _playerEntity = {};
  for (size_t i = 0, n = _player.count(); i < n; ++i) {
    _playerView = _asPlayer(_player.get<LinkComponent>(i).View);
    _playerEntity = _player.entity(i);
  }
  const ELevelState state = entity.get<EventChangeLevelStateComponent>().State;
  if (!_playerView) {
    engine::log::error("[LevelStateSystem] Level state " + std::to_string(static_cast<int>(state)) +
                       " requested before the knight has a view; ignored");
    return;
  }
  // A trigger reached mid-fight only queues its enemies: the exchange under way keeps its state.
  if (state == ELevelState::Stop && HasLiveCurrent()) {
    Stop(entity);
    return;
  }
  // Stored before the switch because some cases replace it: ParryWindow puts Block back, and
  // SetCurrentMove may set Move.
  entity.get<LevelStateComponent>().State = state;
  views::PlayerView& knight = *_playerView;
  const double now = engine::Time::time();

  switch (state) {
    case ELevelState::Start:
    case ELevelState::Move:
      break;
    case ELevelState::Stop:
      // The halt has to come before Stop: if there is no enemy to take, SetCurrentMove lets the
      // agent walk again.
      if (knight.GetAgent()) knight.GetAgent()->setIsStopped(true);
      Stop(entity);
      break;
    case ELevelState::WaitingForAttack:
      RequestCurrent(ENpcState::PrepareToAttack);
      break;
    case ELevelState::PreBlock:
      knight.ShieldBack();
      knight.DoSwordBack();
      // With nobody current, the next queued enemy is called up, or the knight moves on if the
      // queue is empty.
      if (_currentNpc.empty()) SetCurrentMove(entity);
      break;
    case ELevelState::Block: {
      // Raising the shield cuts short the rest of an enemy that has finished its attack and sends
      // it to prepare the next one. Enemies in other states are left alone.
      if (AnyCurrentIn(ENpcState::AfterAttack)) {  // mostly none: the look needs no lock
        auto lock = _currentNpc.lock();
        for (size_t i = 0, n = _currentNpc.count(); i < n; ++i)
          if (_currentNpc.get<NpcComponent>(i).State == ENpcState::AfterAttack)
            _currentNpc.entity(i).get<EventChangeNpcStateComponent>().State = ENpcState::PrepareToAttack;
      }
      knight.ShieldBlock();
      // ParryWindow measures from this moment to tell a perfect parry from a plain one.
      knight.StartBlockTime = now;
      break;
    }
    case ELevelState::ParryWindow:
      // The window is a single moment, not a state to stay in: the level is back in Block before
      // the effects start.
      entity.get<LevelStateComponent>().State = ELevelState::Block;
      RequestCurrent(ENpcState::Stagger);
      PunchCamera(-0.15f, 5.f);
      Vibrate(VIBRATE_PARRY);
      if (knight.ShieldStunFx())
        utils::GameExtensions::CreateParticle(world(), "StaggerFx", knight.ShieldStunFx()->position(),
                                              knight.ShieldStunFx()->rotation(), STAGGER_FX_TIME);
      knight.DoShieldAfterBlock();
      // Without an assist service the limit is the one for assist off.
      knight.IsPerfectParry = ::game::combat::WithinPerfectParry(
          knight.StartBlockTime, now, ::game::combat::PerfectParryLimit(_assist && _assist->AssistOn()));
      Cue(knight.IsPerfectParry ? Cues::PerfectParry : Cues::Parry, &knight.Transform());
      break;
    case ELevelState::BeforeContrAttack:
      knight.ShieldBack();
      break;
    case ELevelState::ContrAttack:
      ContrAttack();
      break;
    case ELevelState::AfterContrAttack: {
      // The filter is captured by value so that the callback doesn't reach through this. Death is
      // checked when the delay ends, because the counter may have killed the enemy by then.
      auto currents = _currentNpc;
      tween::delay(knight.Transform(), AFTER_CONTR_ATTACK_REST).onComplete([currents] {
        auto lock = currents.lock();
        for (size_t i = 0, n = currents.count(); i < n; ++i)
          if (currents.get<NpcComponent>(i).State != ENpcState::Death)
            currents.entity(i).get<EventChangeNpcStateComponent>().State = ENpcState::AfterAttack;
      });
      break;
    }
    case ELevelState::TakeDamage:
      RequestCurrent(ENpcState::AfterAttack);
      PunchCamera(-0.7f, -10.f);
      Vibrate(VIBRATE_HIT);
      Cue(Cues::HitTaken, &knight.Transform());
      if (_playerEntity.isAlive()) _playerEntity.get<EventTakeDamageComponent>().Value = 1;
      break;
    case ELevelState::Death: {
      Vibrate(VIBRATE_DEATH);
      utils::EcsExtensions::SetStage(world(), EGameStage::Lose);
      // Deleting the marker takes the enemy out of the filter being walked, hence the lock around
      // the loop.
      auto lock = _currentNpc.lock();
      for (size_t i = 0, n = _currentNpc.count(); i < n; ++i) {
        entities::Entity npc = _currentNpc.entity(i);
        npc.get<EventChangeNpcStateComponent>().State = ENpcState::Idle;
        npc.del<CurrentNpcComponent>();
      }
      break;
    }
    case ELevelState::End:
      utils::EcsExtensions::SetStage(world(), EGameStage::Complete);
      break;
  }
}

// Gathers the fightable enemies that aren't current and sorts them by distance to the knight.
// Outside a fight they replace the queue and the nearest is sent at once. During one they go
// behind those already waiting: a queue of A, B joined by C at 4 units and D at 2 becomes A, B, D,
// C, even if D is nearer than A.
void LevelStateSystem::Stop(entities::Entity entity) {
  const engine::Vec3 knight = _playerView->Transform().position();
  const bool fighting = HasLiveCurrent();
  _activatedEntities.clear();
  for (size_t i = 0, n = _npcs.count(); i < n; ++i) {
    entities::Entity e = _npcs.entity(i);
    if (!Fightable(e) || e.has<CurrentNpcComponent>()) continue;
    // Mid-fight only the newly activated join the queue behind those still waiting.
    if (fighting && std::find(_sortedEntities.begin(), _sortedEntities.end(), e) != _sortedEntities.end()) continue;
    _activatedEntities.push_back(e);
  }
  auto distanceOf = [&](const entities::Entity& e) {
    auto* view = e.get<LinkComponent>().View;
    // An enemy without a view counts as distance 0 and so sorts to the front.
    return view ? engine::math::distance(view->Transform().position(), knight) : 0.f;
  };
  // Enemies at equal distance keep the order the filter gave them.
  std::stable_sort(_activatedEntities.begin(), _activatedEntities.end(),
                   [&](const entities::Entity& a, const entities::Entity& b) { return distanceOf(a) < distanceOf(b); });
  if (fighting) {
    _sortedEntities.insert(_sortedEntities.end(), _activatedEntities.begin(), _activatedEntities.end());
    return;
  }
  _sortedEntities.assign(_activatedEntities.begin(), _activatedEntities.end());
  SetCurrentMove(entity);
}

void LevelStateSystem::SetCurrentMove(entities::Entity entity) {
  // Enemies that died or went away while queued are never taken.
  while (!_sortedEntities.empty() && !Fightable(_sortedEntities.front())) _sortedEntities.pop_front();
  if (!_sortedEntities.empty()) {
    entities::Entity next = _sortedEntities.front();
    _sortedEntities.pop_front();
    // The call is made for its effect alone: it puts the marker on the enemy, which makes it
    // current.
    next.get<CurrentNpcComponent>();
    next.get<EventChangeNpcStateComponent>().State = ENpcState::Move;
    return;
  }
  // The queue has run dry, so the knight walks on. Move is written straight into the level state,
  // over what Execute stored: a Stop that finds no enemy ends as Move.
  if (_playerView->GetAgent()) _playerView->GetAgent()->setIsStopped(false);
  entity.get<LevelStateComponent>().State = ELevelState::Move;
  _playerView->DoSwordIdle();
}

void LevelStateSystem::PunchCamera(float back, float pitchDegrees) {
  engine::Transform* pivot = _playerView->CameraPivot();
  if (!pivot) return;
  // Ends a punch still running, so that two don't pull on the pivot at once. It must come before
  // both new punches, as it works on the pivot's tweens and would end them too.
  tween::kill(pivot);
  tween::punchPosition(*pivot, engine::Vec3(0.f, 0.f, back), PUNCH_TIME, 1, 1.f);
  tween::punchRotation(*pivot, engine::Vec3(pitchDegrees, 0.f, 0.f), PUNCH_TIME, 1, 1.f);
}

// Starts the sword swing and schedules the rest of the counter. The enemy's reaction is requested
// when the blow lands, not when the swing begins.
void LevelStateSystem::ContrAttack() {
  views::PlayerView& knight = *_playerView;
  engine::Transform& self = knight.Transform();
  // The delayed callbacks keep a plain pointer to the view, so they check this token before using
  // it.
  auto life = knight.lifetime();
  views::PlayerView* view = _playerView;
  for (size_t i = 0, n = _camera.count(); i < n; ++i) {
    auto* camera = ViewOf<views::CameraView>(_camera.get<LinkComponent>(i));
    if (!camera) continue;
    engine::Transform& cam = camera->Transform();
    for (const CameraMove& move : CAMERA_MOVES) {
      engine::Transform* point = (knight.*move.point)();
      // A missing point drops only its own move; the others keep their delays.
      if (!point) continue;
      tween::localMove(cam, point->localPosition(), move.duration).setDelay(move.delay);
      tween::localRotate(cam, point->localRotation(), move.duration).setDelay(move.delay);
    }
    tween::delay(self, TRAIL_ON).onComplete([view, life] {
      if (!life.expired() && view->SwordTrail()) view->SwordTrail()->object().setActive(true);
    });
    tween::delay(self, TRAIL_OFF).onComplete([view, life] {
      if (!life.expired() && view->SwordTrail()) view->SwordTrail()->object().setActive(false);
    });
  }
  knight.SwordSwing();
  // Copies of the filter and the service pointers go into the callback instead of this, which also
  // keeps the services alive until the blow lands.
  auto currents = _currentNpc;
  auto vibration = _vibrationService;
  auto cues = _cues;
  tween::delay(self, BLOW_LANDS).onComplete([currents, vibration, cues] {
    if (vibration) vibration->Vibrate(VIBRATE_HIT);
    auto lock = currents.lock();
    for (size_t i = 0, n = currents.count(); i < n; ++i) {
      if (cues)
        if (auto* enemy = ViewOf<views::NpcView>(currents.get<LinkComponent>(i)))
          cues->OnFightCue(Cues::CounterLanded, &enemy->Transform());
      // Requested even when there is no cue listener or the enemy has no view, so the blow doesn't
      // depend on its presentation.
      currents.entity(i).get<EventChangeNpcStateComponent>().State = ENpcState::TakeDamage;
    }
  });
  tween::delay(self, SWORD_IDLE_AFTER).onComplete([view, life] {
    if (!life.expired()) view->DoSwordIdle();
  });
}

}  // namespace ecs::game::systems::combat
