// The mended faults of the fight: late delays, dead enemies, a second stop, facing along nothing,
// a level without a finish, and releases the touchpad would lose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "di/signal_bus.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/combat/combat_fixture.hpp"
#include "game/combat/input/player_input_system.hpp"
#include "game/combat/input/touchpad_view_controller.hpp"
#include "game/combat/level/level_state_system.hpp"
#include "game/combat/signals/game_signals.hpp"

namespace combat_test {
namespace {

using ecs::utils::EcsExtensions;

class FaultsTest : public CombatFixture {
 protected:
  // The first enemy held where it is (so only the test moves its state), in `state`.
  entities::Entity HeldEnemy(ENpcState state) {
    RunToFirstFight();
    entities::Entity e = Current();
    ViewOf(e)->GetAgent()->setIsStopped(true);
    e.get<NpcComponent>().State = state;
    return e;
  }
  static int Seconds(float s) { return static_cast<int>(std::ceil(s * 60.f)) + 2; }
  // Runs `meanwhile` at the first wind-up signal, which fires while enemies enter their states;
  // `heard` counts every one.
  auto OnFirstWindUp(int& heard, std::function<void()> meanwhile) {
    auto bus = context->container().resolve<di::SignalBus>();
    return bus->subscribe<runtime::signals::SignalBeforeAttack>(
        [&heard, meanwhile = std::move(meanwhile)](const runtime::signals::SignalBeforeAttack&) {
          if (heard++ == 0) meanwhile();
        });
  }
};

struct LateDelayCase {
  const char* name;
  std::function<void(entities::Entity)> meanwhile;
  ENpcState expected;
};

class StaggerEndCases : public FaultsTest, public ::testing::WithParamInterface<LateDelayCase> {};

// The rest after a stagger ends in AfterAttack only for a current enemy still staggered.
TEST_P(StaggerEndCases, RestEndsOnlyForAStaggeredCurrentEnemy) {
  const LateDelayCase& c = GetParam();
  Load();
  entities::Entity e = HeldEnemy(ENpcState::Stagger);
  ecs::views::NpcView* view = ViewOf(e);
  view->StaggerEnd();
  if (c.meanwhile) c.meanwhile(e);
  Frames(Seconds(view->AttackCoolDown()));
  EXPECT_EQ(e.get<NpcComponent>().State, c.expected);
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StaggerEndCases,
    ::testing::Values(LateDelayCase{"still_staggered", nullptr, ENpcState::AfterAttack},
                      LateDelayCase{"hit_meanwhile", [](entities::Entity e) { e.get<NpcComponent>().State = ENpcState::TakeDamage; },
                                    ENpcState::TakeDamage},
                      LateDelayCase{"dead_meanwhile", [](entities::Entity e) { e.get<NpcComponent>().State = ENpcState::Death; },
                                    ENpcState::Death},
                      LateDelayCase{"no_longer_current", [](entities::Entity e) { e.del<CurrentNpcComponent>(); },
                                    ENpcState::Stagger}),
    [](const auto& info) { return std::string(info.param.name); });

class RestCases : public FaultsTest, public ::testing::WithParamInterface<LateDelayCase> {};

// A rest cut short (the enemy attacks again, or died) asks the level for nothing when it ends.
TEST_P(RestCases, RestAsksTheLevelOnlyWhileTheEnemyStillRests) {
  const LateDelayCase& c = GetParam();
  Load();
  entities::Entity e = HeldEnemy(ENpcState::Idle);
  e.get<EventChangeNpcStateComponent>().State = ENpcState::AfterAttack;
  Frames(1);
  ASSERT_EQ(e.get<NpcComponent>().State, ENpcState::AfterAttack);
  if (c.meanwhile) c.meanwhile(e);
  const ELevelState before = Level();
  Frames(Seconds(ViewOf(e)->AttackCoolDown()));
  if (c.expected == ENpcState::AfterAttack) {
    EXPECT_EQ(Level(), ELevelState::WaitingForAttack);
    EXPECT_EQ(e.get<NpcComponent>().State, ENpcState::PrepareToAttack) << "the level sends it to attack";
  } else {
    EXPECT_EQ(Level(), before);
    EXPECT_EQ(e.get<NpcComponent>().State, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RestCases,
    ::testing::Values(LateDelayCase{"rest_runs_out", nullptr, ENpcState::AfterAttack},
                      LateDelayCase{"attack_under_way", [](entities::Entity e) { e.get<NpcComponent>().State = ENpcState::Swing; },
                                    ENpcState::Swing},
                      LateDelayCase{"dead_meanwhile", [](entities::Entity e) { e.get<NpcComponent>().State = ENpcState::Death; },
                                    ENpcState::Death}),
    [](const auto& info) { return std::string(info.param.name); });

// A dead enemy takes no more requests: late clip events, a second death, a stagger.
TEST_F(FaultsTest, DeadEnemySinksOnceAndLeavesTheNextFightAlone) {
  Load();
  entities::Entity e = HeldEnemy(ENpcState::AfterAttack);
  ecs::views::NpcView* view = ViewOf(e);
  const float groundY = view->Transform().position().y;
  e.get<EventChangeNpcStateComponent>().State = ENpcState::Death;
  Frames(1);
  ASSERT_EQ(e.get<NpcComponent>().State, ENpcState::Death);
  EXPECT_FALSE(e.has<CurrentNpcComponent>());
  Frames(30);
  for (ENpcState late : {ENpcState::Death, ENpcState::Stagger, ENpcState::PrepareToAttack}) {
    e.get<EventChangeNpcStateComponent>().State = late;
    view->SwingStartHold();
    Frames(1);
    EXPECT_EQ(e.get<NpcComponent>().State, ENpcState::Death);
  }
  engine::WeakRef<engine::Object> body(&view->object());
  float lowest = groundY;
  for (int i = 0; i < Seconds(2.f) && body.get(); ++i) {
    lowest = std::min(lowest, body.get()->transform().position().y);
    Frames(1);
  }
  EXPECT_NEAR(lowest, groundY - 1.f, 0.05f) << "sunk one unit, once";
  EXPECT_FALSE(e.isAlive());
  EXPECT_EQ(body.get(), nullptr);
  entities::Entity next = Current();
  ASSERT_FALSE(next.isNull());
  EXPECT_NE(next, e);
  // The next fight: the shield goes up and nothing from the old enemy lowers it.
  ASSERT_TRUE(RunUntil([&] { return Level() == ELevelState::PreBlock; }, 60));
  Press();
  Frames(1);
  ASSERT_EQ(Level(), ELevelState::Block);
  Frames(60);
  EXPECT_EQ(Level(), ELevelState::Block);
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

// Requests made while enemies enter their states (here by a listener of the wind-up signal): one for
// an enemy entered before waits for the next frame, one for an enemy still to come is taken in this
// frame, and one for the enemy being entered is spent with its own.
TEST_F(FaultsTest, RequestsMadeWhileStatesAreEnteredKeepTheirTurn) {
  Load();
  Frames(2);
  const entities::Entity earlier = Enemy("Enemy_02"), asker = Enemy("Enemy_03"), later = Enemy("Enemy_04");
  ASSERT_FALSE(earlier.isNull() || asker.isNull() || later.isNull());
  int heard = 0;
  auto sub = OnFirstWindUp(heard, [&] {
    for (entities::Entity e : {earlier, later}) e.get<EventChangeNpcStateComponent>().State = ENpcState::Attack;
    asker.get<EventChangeNpcStateComponent>().State = ENpcState::Idle;
  });
  earlier.get<EventChangeNpcStateComponent>().State = ENpcState::Idle;
  asker.get<EventChangeNpcStateComponent>().State = ENpcState::PrepareToAttack;
  later.get<EventChangeNpcStateComponent>().State = ENpcState::Idle;
  Frames(1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(later.get<NpcComponent>().State, ENpcState::Attack);
  EXPECT_FALSE(later.has<EventChangeNpcStateComponent>());
  EXPECT_EQ(asker.get<NpcComponent>().State, ENpcState::PrepareToAttack);
  EXPECT_FALSE(asker.has<EventChangeNpcStateComponent>());
  EXPECT_EQ(earlier.get<NpcComponent>().State, ENpcState::Idle);
  ASSERT_TRUE(earlier.has<EventChangeNpcStateComponent>());
  EXPECT_EQ(earlier.get<EventChangeNpcStateComponent>().State, ENpcState::Attack);
  Frames(1);
  EXPECT_EQ(earlier.get<NpcComponent>().State, ENpcState::Attack);
  EXPECT_FALSE(earlier.has<EventChangeNpcStateComponent>());
  EXPECT_EQ(Errors(), 0u) << ErrorText();
  sub.dispose();
}

// A request made while states are entered for an enemy that had none joins the requests after the
// walk and waits for the next frame: also when a handled request is withdrawn meanwhile, or the
// enemy's request is withdrawn and made again, so that as many requests are left as were walked.
TEST_F(FaultsTest, RequestForAnEnemyWithoutOneWaitsForTheNextFrame) {
  enum class Meanwhile { Nothing, WithdrawHandled, RemakeHandled };
  for (Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::WithdrawHandled, Meanwhile::RemakeHandled}) {
    SCOPED_TRACE(static_cast<int>(meanwhile));
    Restart();
    Frames(2);
    const entities::Entity earlier = Enemy("Enemy_02"), asker = Enemy("Enemy_03"), fresh = Enemy("Enemy_04");
    ASSERT_FALSE(earlier.isNull() || asker.isNull() || fresh.isNull());
    const ENpcState freshBefore = fresh.get<NpcComponent>().State;
    int heard = 0;
    auto sub = OnFirstWindUp(heard, [&] {
      fresh.get<EventChangeNpcStateComponent>().State = ENpcState::Attack;
      if (meanwhile != Meanwhile::Nothing) earlier.del<EventChangeNpcStateComponent>();
      if (meanwhile == Meanwhile::RemakeHandled) earlier.get<EventChangeNpcStateComponent>().State = ENpcState::Attack;
    });
    earlier.get<EventChangeNpcStateComponent>().State = ENpcState::Idle;
    asker.get<EventChangeNpcStateComponent>().State = ENpcState::PrepareToAttack;
    Frames(1);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(asker.get<NpcComponent>().State, ENpcState::PrepareToAttack);
    EXPECT_FALSE(asker.has<EventChangeNpcStateComponent>());
    EXPECT_EQ(earlier.get<NpcComponent>().State, ENpcState::Idle);
    EXPECT_EQ(earlier.has<EventChangeNpcStateComponent>(), meanwhile == Meanwhile::RemakeHandled);
    EXPECT_EQ(fresh.get<NpcComponent>().State, freshBefore);
    ASSERT_TRUE(fresh.has<EventChangeNpcStateComponent>());
    EXPECT_EQ(fresh.get<EventChangeNpcStateComponent>().State, ENpcState::Attack);
    Frames(1);
    EXPECT_EQ(fresh.get<NpcComponent>().State, ENpcState::Attack);
    EXPECT_FALSE(fresh.has<EventChangeNpcStateComponent>());
    EXPECT_EQ(earlier.get<NpcComponent>().State,
              meanwhile == Meanwhile::RemakeHandled ? ENpcState::Attack : ENpcState::Idle);
    EXPECT_FALSE(earlier.has<EventChangeNpcStateComponent>());
    EXPECT_EQ(Errors(), 0u) << ErrorText();
    sub.dispose();
  }
}

// A trigger reached mid-fight queues its enemies behind the waiting ones; one enemy stays current.
TEST_F(FaultsTest, SecondStopMidFightOnlyQueues) {
  Load();
  RunToFirstFight();
  const entities::Entity first = Current();
  ASSERT_EQ(first, Enemy("Enemy_01"));
  const ELevelState before = Level();
  for (const char* name : {"Enemy_04", "Enemy_03"}) Enemy(name).get<ActivatedComponent>();
  Enemy("Enemy_03").get<NpcComponent>().State = ENpcState::Death;  // dead ones are never taken
  LevelEntity().get<EventChangeLevelStateComponent>().State = ELevelState::Stop;
  Frames(1);
  EXPECT_EQ(world->filter<entities::Inc<CurrentNpcComponent>>().count(), 1u);
  EXPECT_EQ(Current(), first);
  EXPECT_EQ(Level(), before) << "the exchange under way keeps its state";
  auto system = context->container().resolve<ecs::game::systems::combat::LevelStateSystem>();
  EXPECT_EQ(system->Queue(), (std::deque<entities::Entity>{Enemy("Enemy_02"), Enemy("Enemy_04")}));
  // The same stop again adds nothing.
  LevelEntity().get<EventChangeLevelStateComponent>().State = ELevelState::Stop;
  Frames(1);
  EXPECT_EQ(system->Queue().size(), 2u);
  // A stale handle in the queue is skipped when the next enemy is wanted.
  Enemy("Enemy_02").destroy();
  first.get<EventChangeNpcStateComponent>().State = ENpcState::Death;
  ASSERT_TRUE(RunUntil([&] { return !Current().isNull() && Current() != first; }, 60 * 3));
  EXPECT_EQ(Current(), Enemy("Enemy_04"));
}

// Before any trigger there is no queue: asking for the next enemy finds none and walks on.
TEST_F(FaultsTest, NextEnemyBeforeAnyStopFindsAnEmptyQueue) {
  Load();
  Frames(2);
  LevelEntity().get<EventChangeLevelStateComponent>().State = ELevelState::PreBlock;
  Frames(1);
  EXPECT_EQ(Level(), ELevelState::Move);
  EXPECT_TRUE(Current().isNull());
  EXPECT_FALSE(KnightView()->GetAgent()->isStopped());
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

// Two fighters on one spot have no direction between them: neither turns, neither gets NaN.
TEST_F(FaultsTest, FacingAlongNothingSkipsTheTurn) {
  Load();
  RunToFirstFight();
  entities::Entity e = Current();
  ecs::views::NpcView* view = ViewOf(e);
  view->GetAgent()->setEnabled(false);
  const engine::Quat knightBefore = KnightView()->Transform().rotation();
  view->Transform().setPosition(KnightView()->Transform().position());
  Frames(2);
  for (const engine::Quat& q : {KnightView()->Transform().rotation(), view->Transform().rotation()})
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
  EXPECT_LT(engine::math::angle(KnightView()->Transform().rotation(), knightBefore), 0.1f) << "no turn";
  EXPECT_EQ(e.get<NpcComponent>().State, ENpcState::PrepareToAttack) << "arrived all the same";
}

// A level without "PlayerFinish" says so once; every other system of the run still runs.
TEST_F(FaultsTest, MissingFinishIsReportedOnceAndTheRunGoesOn) {
  Load();
  Frames(1);
  auto sv = context->container().resolve<ecs::utils::ScreenVariables>();
  std::erase_if(sv->_points, [](const auto& p) { return p.Key == ecs::utils::ScreenVariables::PLAYER_FINISH; });
  RunToFirstFight();
  Frames(120);
  EXPECT_EQ(Errors(), 1u) << ErrorText();
  EXPECT_NE(ErrorText().find("[PlayerActionsSystem]"), std::string::npos);
}

// A release while the game is paused, by the finger or by the window losing focus, ends the press
// in the first frame of play; focus lost in play ends it at once.
TEST_F(FaultsTest, ReleaseDuringPauseOrFocusLossEndsThePress) {
  struct Case {
    const char* name;
    bool paused;
    bool focusLoss;
  } cases[] = {{"finger up in a pause", true, false}, {"focus lost in a pause", true, true},
               {"focus lost in play", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    RunToFirstFight();
    auto input = context->container().resolve<ecs::game::systems::combat::PlayerInputSystem>();
    Press();
    Frames(1);
    ASSERT_EQ(Level(), ELevelState::Block);
    if (c.paused) {
      EcsExtensions::SetStage(*world, EGameStage::Pause);
      Frames(1);
      ASSERT_EQ(Stage(), EGameStage::Pause);
    }
    c.focusLoss ? engine::Input::feedReleaseAllPointers() : Release();
    Frames(3);
    if (c.paused) {
      EXPECT_EQ(Level(), ELevelState::Block);
      EcsExtensions::SetStage(*world, EGameStage::Play);
      Frames(1);  // the stage changes at the end of this run
      EXPECT_TRUE(input->Pressed());
      Frames(1);
    }
    EXPECT_FALSE(input->Pressed());
    EXPECT_EQ(Level(), ELevelState::PreBlock);
    Press();  // and the next press counts
    Frames(1);
    EXPECT_EQ(Level(), ELevelState::Block);
  }
}

// A touchpad hidden under a finger ends that press, and takes the next one.
TEST_F(FaultsTest, HidingTheTouchpadEndsThePress) {
  Load();
  RunToFirstFight();
  auto controller = context->container().resolve<game::combat::TouchpadViewController>();
  Press();
  Frames(1);
  ASSERT_EQ(Level(), ELevelState::Block);
  ASSERT_EQ(controller->TapCount(), 1);
  controller->GetView()->Hide();
  EXPECT_EQ(controller->TapCount(), 0);
  Frames(1);
  EXPECT_EQ(Level(), ELevelState::PreBlock);
  Release();  // the finger's own up, over nothing: no second release
  Frames(1);
  controller->GetView()->Show();
  Press();
  Frames(1);
  EXPECT_EQ(controller->TapCount(), 1);
  EXPECT_EQ(Level(), ELevelState::Block);
}

}  // namespace
}  // namespace combat_test
