#include "game/combat/npc/npc_state_system.hpp"

#include <string>

#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/combat/npc/npc_rest.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "tween/transform_tweens.hpp"

namespace ecs::game::systems::combat {

using namespace components;
using ::game::combat::npc::StillIn;

void NpcStateSystem::inject(entities::World& world) {
  _world = &world;
  _requests = world.filter<entities::Inc<EventChangeNpcStateComponent>>();
  _player = world.filter<entities::Inc<PlayerComponent, LinkComponent>>();
  _levelState = world.filter<entities::Inc<LevelStateComponent>, entities::Exc<PlayerComponent>>();
}

// Entering states adds no knight and no level entity and links no view, so the run's requests all
// see the same knight view and level entity.
void NpcStateSystem::BeforeWalk() {
  _playerView = nullptr;
  for (size_t i = 0, n = _player.count(); i < n; ++i) _playerView = _playerCaster(_player.get<LinkComponent>(i).View);
  _levelEntity = _levelState.empty() ? entities::Entity{} : _levelState.entity(_levelState.count() - 1);
}

// The requests present when the run starts, each read when its turn comes (a later one made
// meanwhile replaces it). A handled request is marked rather than deleted at once, and the marked
// ones go together after the walk: deleting during a walk costs more than the rest of a request.
// A request made during the walk for an enemy already handled replaces the mark, so it stays.
void NpcStateSystem::run() {
  const size_t count = _requests.count();
  if (count == 0) return;  // most frames: no request, and an empty walk needs no lock
  // Each walked enemy is alive when its turn comes, so its components are read from their pools
  // (when there are any) without checking its handle again.
  const Pools pools{PoolOf<NpcComponent>(), PoolOf<LinkComponent>()};
  auto lock = _requests.lock();
  bool allHandled = false;
  try {
    BeforeWalk();
    for (size_t i = 0; i < count; ++i) {
      const entities::Entity entity = _requests.entity(i);
      if (!entity.isAlive()) continue;  // destroyed earlier in this walk
      // Stays valid for the whole walk, whatever it adds.
      EventChangeNpcStateComponent& request = _requests.get<EventChangeNpcStateComponent>(i);
      Execute(entity, request.State, pools);
      // Also replaces what was asked for this enemy while its own request was entered.
      request.State = HANDLED;
    }
    // Checked before the unlock, while the list's values are read directly: the pool then still
    // holds exactly the walked requests unless one was added or deleted meanwhile.
    const auto& pool = _world->poolOf<EventChangeNpcStateComponent>();
    allHandled = pool.count() == count && pool.slotCount() == count && HandledPrefix(count) == count;
  } catch (...) {
    // The requests handled so far are spent; the one that threw and the rest stay for the next run.
    lock.release();
    DropHandled(false);
    throw;
  }
  lock.release();
  DropHandled(allHandled);
}

[[gnu::always_inline]] inline size_t NpcStateSystem::HandledPrefix(size_t count) const {
  size_t handled = 0;
  while (handled < count && _requests.get<EventChangeNpcStateComponent>(handled).State == HANDLED) ++handled;
  return handled;
}

// All of them at once when nothing was asked during the walk (deleting a type from everyone is far
// cheaper than one by one); otherwise from the back of the list, so that a removal moves only
// requests already looked at.
void NpcStateSystem::DropHandled(bool allHandled) {
  const size_t count = _requests.count();
  if (allHandled || HandledPrefix(count) == count) {
    _world->deleteAll<EventChangeNpcStateComponent>();
    return;
  }
  for (size_t i = count; i-- > 0;)
    if (_requests.get<EventChangeNpcStateComponent>(i).State == HANDLED)
      _requests.entity(i).del<EventChangeNpcStateComponent>();
}

// Out of the walk, so that its loop stays small.
[[gnu::noinline, gnu::cold]] void NpcStateSystem::ReportNoView(ENpcState requested) {
  engine::log::warning("[NpcStateSystem] Enemy state " + std::to_string(static_cast<int>(requested)) +
                       " for an enemy without a view; only the state is kept");
}

void NpcStateSystem::Execute(entities::Entity entity, ENpcState requested, const Pools& pools) {
  NpcComponent& npc =
      pools.npcs && pools.npcs->has(entity.id) ? pools.npcs->get(entity.id) : entity.get<NpcComponent>();
  // A dead enemy stays dead: late clip events, delays and a second death change nothing.
  if (npc.State == ENpcState::Death) return;
  npc.State = requested;

  // Each request drives its own enemy's view, so a view destroyed meanwhile is never touched.
  views::NpcView* view =
      pools.links && pools.links->has(entity.id) ? _npcCaster(pools.links->get(entity.id).View) : nullptr;
  if (!view) [[unlikely]] {
    ReportNoView(requested);
    return;
  }
  if (!EnterPlain(requested, view)) Enter(entity, requested, view);
}

// Inlined: most states set the stage and nothing else.
[[gnu::always_inline]] inline void NpcStateSystem::SetStage(views::NpcView* view, int stage) {
  if (auto* animator = view->GetAnimator()) animator->setInteger(STAGE, stage);
}

ELevelState NpcStateSystem::StoredLevelState() const {
  return _levelEntity.isAlive() ? _levelEntity.get<LevelStateComponent>().State : ELevelState::Start;
}

void NpcStateSystem::RequestLevel(ELevelState state) {
  auto lock = _levelState.lock();
  for (size_t i = 0, n = _levelState.count(); i < n; ++i) _levelState.entity(i).get<EventChangeLevelStateComponent>().State = state;
}

// The states that only set the animator (and tell of a wind-up), inlined into the walk: most
// requests are these, and entering them needs none of the rest.
[[gnu::always_inline]] inline bool NpcStateSystem::EnterPlain(ENpcState state, views::NpcView* view) {
  engine::anim::Animator* animator = view->GetAnimator();
  switch (state) {
    case ENpcState::Idle:
      SetStage(view, STAGE_NEUTRAL);
      return true;
    case ENpcState::PrepareToAttack:
      SetStage(view, STAGE_ATTACK);
      if (animator) animator->setInteger(ATTACK_VALUE, engine::Random::range(0, ATTACK_VARIANTS));
      if (_signalBus) _signalBus->fire(runtime::signals::SignalBeforeAttack{true});
      return true;
    case ENpcState::Attack:
      if (animator) animator->setFloat(ATTACK_SPEED, 1.f);
      return true;
    default:
      return false;
  }
}

void NpcStateSystem::Enter(entities::Entity entity, ENpcState state, views::NpcView* view) {
  entities::World& w = *_world;
  engine::anim::Animator* animator = view->GetAnimator();
  switch (state) {
    case ENpcState::Idle:
    case ENpcState::PrepareToAttack:
    case ENpcState::Attack:
      EnterPlain(state, view);
      break;
    case ENpcState::Move:
      RequestLevel(ELevelState::PreBlock);
      _npcView = view;
      if (_playerView && view->GetAgent()) {
        view->GetAgent()->setIsStopped(false);
        view->GetAgent()->setDestination(_playerView->Transform().position());
      }
      SetStage(view, STAGE_WALK);
      break;
    case ENpcState::Swing:
      if (view->AttackParticle())
        utils::GameExtensions::CreateParticle(w, "ContrAttackParticle", view->AttackParticle()->position(),
                                              engine::Quat(1.f, 0.f, 0.f, 0.f), 2.f);
      if (animator) animator->setFloat(ATTACK_SPEED, view->SwingHoldSpeed());
      break;
    case ENpcState::AttackConsequence: {
      SetStage(view, STAGE_NEUTRAL);
      RequestLevel(StoredLevelState() == ELevelState::Block ? ELevelState::ParryWindow : ELevelState::TakeDamage);
      tween::delay(view->Transform(), CONSEQUENCE_WAIT).onComplete([entity] {
        if (StillIn(entity, ENpcState::AttackConsequence))
          entity.get<EventChangeNpcStateComponent>().State = ENpcState::PrepareToAttack;
      });
      break;
    }
    case ENpcState::AfterAttack: {
      SetStage(view, STAGE_NEUTRAL);
      const entities::Entity level = _levelEntity;
      tween::delay(view->Transform(), view->AttackCoolDown()).onComplete([entity, level] {
        // A rest cut short (the enemy attacks again, was hit or died) asks nothing more.
        if (!StillIn(entity, ENpcState::AfterAttack) || !level.isAlive()) return;
        const bool blocking = level.get<LevelStateComponent>().State == ELevelState::Block;
        level.get<EventChangeLevelStateComponent>().State = blocking ? ELevelState::Block : ELevelState::WaitingForAttack;
      });
      break;
    }
    case ENpcState::Stagger:
      SetStage(view, STAGE_STAGGER);
      _isPerfectParry = _playerView && _playerView->IsPerfectParry;
      _parryDmgMult = _isPerfectParry ? 3 : 1;
      if (view->AttackParticle())
        utils::GameExtensions::CreateParticle(w, "StaggerParticle", view->AttackParticle()->position(),
                                              engine::Quat(1.f, 0.f, 0.f, 0.f), 5.f);
      if (_signalBus) _signalBus->fire(runtime::signals::SignalAfterAttack{true});
      break;
    case ENpcState::TakeDamage:
      SetStage(view, STAGE_HURT);
      RequestLevel(ELevelState::AfterContrAttack);
      entity.get<EventTakeDamageComponent>().Value = _parryDmgMult;
      if (_isPerfectParry && _signalBus) _signalBus->fire(runtime::signals::SignalCriticalDmg{});
      if (view->BloodParticle())
        utils::GameExtensions::CreateParticle(w, "BloodSquirt", view->BloodParticle()->position(),
                                              view->BloodParticle()->rotation(), 3.f);
      break;
    case ENpcState::Death: {
      SetStage(view, STAGE_DEATH);
      entity.del<CurrentNpcComponent>();
      view->SetTrail(false);
      // The body sinks by its tween, not where the agent would hold it.
      if (view->GetAgent()) view->GetAgent()->setEnabled(false);
      const entities::Entity level = _levelEntity;
      tween::worldMove(view->Transform(), engine::Vec3(0.f, -DEATH_SINK_DEPTH, 0.f), DEATH_SINK_TIME)
          .setRelative(true)
          .setDelay(DEATH_SINK_DELAY)
          .onComplete([entity, level] {
            if (entity.isAlive()) entity.get<IsDestroyedComponent>();
            if (level.isAlive()) level.get<EventChangeLevelStateComponent>().State = ELevelState::PreBlock;
          });
      break;
    }
  }
}

}  // namespace ecs::game::systems::combat
