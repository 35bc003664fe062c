// One exchange with the first enemy of the fight-rules scene, scripted in frames around the frame in which its
// first blow is judged, and the perfect-parry window in frames, early in a run and hours into one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "di/engine_context.hpp"
#include "di/signal_bus.hpp"
#include "game/combat/combat_fixture.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "persistence/preferences/ipreference_store.hpp"

namespace combat_test {
namespace {

class ExchangeTest : public CombatFixture {
 protected:
  // The frame (absolute) whose run judges the first enemy's first blow, with no input at all; a run
  // is repeatable frame for frame, so it is found once per start frame.
  int64_t JudgedBlowFrame(int64_t startFrame) {
    static std::map<int64_t, int64_t> found;
    if (auto it = found.find(startFrame); it != found.end()) return it->second;
    Restart(startFrame);
    EXPECT_TRUE(RunUntil([&] { return !Current().isNull() && CurrentState() == ENpcState::AttackConsequence; },
                         60 * 20));
    return found[startFrame] = Frame();
  }
  // Runs up to frame `until`, touching the touchpad before the runs the script names; keeps the
  // stored level states seen after the blow.
  void Play(int64_t blow, const std::vector<Touch>& script, int64_t until) {
    PlayScript(blow, script, until, [&] {
      if (Frame() >= blow && (seen.empty() || seen.back() != Level())) seen.push_back(Level());
    });
  }
  std::vector<ELevelState> seen;
  bool Vibrated(int64_t ms) {
    const auto& calls = services::Vibrator::calls();
    return std::find(calls.begin(), calls.end(), ms) != calls.end();
  }
};

struct ExchangeCase {
  const char* name;
  std::vector<Touch> script;
  bool parried;
  bool perfect;
  int enemyHpAfter;  // the brute starts with 2
  int knightHpAfter;
  std::vector<int> hpSignals;  // after the level start's own, which the first frame fired already
};

class ExchangeCases : public ExchangeTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(ExchangeCases, PlayAsScripted) {
  const ExchangeCase& c = GetParam();
  const int64_t blow = JudgedBlowFrame(0);
  Restart(0);
  std::vector<int> heard;
  auto sub = context->container().resolve<di::SignalBus>()->subscribe<runtime::signals::SignalHpBarUpdate>(
      [&](const runtime::signals::SignalHpBarUpdate& s) { heard.push_back(s.Hp); });
  Play(blow, c.script, blow - 1);
  const entities::Entity enemy = Current();
  ASSERT_FALSE(enemy.isNull());
  Play(blow, c.script, blow);
  EXPECT_EQ(enemy.get<NpcComponent>().State, ENpcState::AttackConsequence);
  EXPECT_EQ(Level(), c.parried ? ELevelState::Block : ELevelState::TakeDamage) << "stored after the judged blow";
  EXPECT_EQ(Vibrated(300), c.parried);
  Play(blow, c.script, blow + 1);
  if (c.parried) {
    EXPECT_EQ(enemy.get<NpcComponent>().State, ENpcState::Stagger);
    EXPECT_EQ(KnightView()->IsPerfectParry, c.perfect);
  } else {
    EXPECT_EQ(enemy.get<NpcComponent>().State, ENpcState::AfterAttack);
    EXPECT_TRUE(Vibrated(370));
  }
  // a counter pressed at +15 lands 0.3 s (18 frames) later
  Play(blow, c.script, blow + 15 + 17);
  EXPECT_EQ(enemy.get<HpComponent>().Value, 2);
  Play(blow, c.script, blow + 40);
  if (c.parried) {
    using L = ELevelState;
    EXPECT_EQ(seen, (std::vector<L>{L::Block, L::BeforeContrAttack, L::ContrAttack, L::AfterContrAttack}));
  }
  EXPECT_EQ(enemy.isAlive() ? enemy.get<HpComponent>().Value : -99, c.enemyHpAfter);
  EXPECT_EQ(KnightHp(), c.knightHpAfter);
  EXPECT_EQ(heard, c.hpSignals);
  if (c.enemyHpAfter <= 0) {
    EXPECT_EQ(enemy.get<NpcComponent>().State, ENpcState::Death);
    Play(blow, c.script, blow + 200);
    EXPECT_FALSE(enemy.isAlive()) << "sunk and gone 2 s after its death";
    ASSERT_FALSE(Current().isNull());
    EXPECT_NE(Current(), enemy) << "the next enemy comes";
  }
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

INSTANTIATE_TEST_SUITE_P(
    FirstBlow, ExchangeCases,
    ::testing::Values(
        ExchangeCase{"perfect_parry_and_counter_kill", {{-20, true}, {10, false}, {15, true}, {40, false}}, true, true,
                     -1, 3, {}},
        ExchangeCase{"raised_too_early_counter_of_one", {{-50, true}, {10, false}, {15, true}, {40, false}}, true,
                     false, 1, 3, {}},
        ExchangeCase{"released_before_the_blow", {{-30, true}, {-5, false}}, false, false, 2, 2, {2}},
        ExchangeCase{"pressed_in_the_blows_own_run", {{0, true}, {30, false}}, false, false, 2, 2, {2}},
        ExchangeCase{"pressed_after_the_blow", {{1, true}, {30, false}}, false, false, 2, 2, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames between the press and the judged blow: 42 is exactly 0.7 s, the limit, and still perfect.
TEST_F(ExchangeTest, PerfectWindowInFramesEarlyAndHoursIntoARun) {
  struct Window {
    int framesBefore;
    bool parried, perfect;
  } windows[] = {{41, true, true}, {42, true, true}, {43, true, false}, {0, false, false}};
  for (int64_t start : {int64_t{3}, int64_t{60} * 60 * 60 * 3}) {
    const int64_t blow = JudgedBlowFrame(start);
    for (const Window& w : windows) {
      SCOPED_TRACE(::testing::Message() << "start frame " << start << ", pressed " << w.framesBefore << " before");
      Restart(start);
      Play(blow, {{-w.framesBefore, true}}, blow + 1);
      EXPECT_EQ(KnightHp(), w.parried ? 3 : 2);
      if (w.parried) {
        EXPECT_EQ(KnightView()->IsPerfectParry, w.perfect);
        EXPECT_NEAR(KnightView()->StartBlockTime, engine::Time::step() * double(blow - w.framesBefore), 1e-9)
            << "the shield's clock is kept in double";
      }
    }
  }
}

// The assist widens the perfect window to 1.0 s (60 frames) and changes nothing else: the blow comes
// in the same frame, is parried the same, costs the same health.
TEST_F(ExchangeTest, AssistWidensOnlyThePerfectWindow) {
  struct Window {
    int framesBefore;
    bool assist, perfect;
  } windows[] = {{48, false, false}, {48, true, true}, {60, true, true}, {61, true, false}};
  const int64_t blow = JudgedBlowFrame(0);
  for (const Window& w : windows) {
    SCOPED_TRACE(::testing::Message() << "pressed " << w.framesBefore << " before, assist " << w.assist);
    Restart(0);
    di::ProjectContext::ensure().container().resolve<orb_utils::preferences::IPreferenceStore>()->SetValue<bool>(
        "assist", w.assist);
    Play(blow, {{-w.framesBefore, true}}, blow - 1);
    EXPECT_NE(CurrentState(), ENpcState::AttackConsequence) << "the blow is not judged earlier";
    Play(blow, {{-w.framesBefore, true}}, blow);
    EXPECT_EQ(CurrentState(), ENpcState::AttackConsequence) << "nor later";
    Play(blow, {{-w.framesBefore, true}}, blow + 1);
    EXPECT_EQ(KnightHp(), 3);
    EXPECT_EQ(KnightView()->IsPerfectParry, w.perfect);
    EXPECT_EQ(CurrentState(), ENpcState::Stagger);
  }
}

}  // namespace
}  // namespace combat_test
