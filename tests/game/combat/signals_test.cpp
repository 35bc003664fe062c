// The game signals: declared by the project context from the shipped assets, heard in a level scene.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "di/signal_bus.hpp"
#include "di/type_name.hpp"
#include "ecs/level_fixture.hpp"
#include "game/combat/signals/signal_installer.hpp"

namespace {

using namespace runtime::signals;
using ::signals::SignalInstaller;

// The tuple pointer only carries the signal types for deduction and is never dereferenced, so
// callers can pass null and no signal has to be constructed.
template <class... S>
std::vector<std::string> namesOf(std::tuple<S...>*) {
  return {di::typeName<S>()...};
}

// The fold stops at the first undeclared signal and gives true for an empty list.
template <class... S>
bool allDeclared(const di::SignalBus& bus, std::tuple<S...>*) {
  return (bus.isDeclared<S>() && ...);
}

class SignalsTest : public ecs_test::LevelFixture {};

TEST_F(SignalsTest, DeclaredOnceForTheProjectInTheirOrder) {
  // Vectors compare element by element, so a signal added, removed, renamed or moved in the
  // installer's list must be changed here too.
  const std::vector<std::string> table = {
      "signals::SignalGameInit", "signals::SignalMakeHudButtonsVisible", "signals::SignalBlackScreen",
      "runtime::signals::SignalQuestionChoice", "runtime::signals::SignalJoystickUpdate",
      "runtime::signals::SignalHpBarUpdate", "runtime::signals::SignalScoreUpdate",
      "runtime::signals::SignalLifeCountUpdate", "runtime::signals::SignalLevelEnd",
      "runtime::signals::SignalUpdateCurrency", "runtime::signals::SignalBeforeAttack",
      "runtime::signals::SignalAfterAttack", "runtime::signals::SignalLevelState",
      "runtime::signals::SignalCriticalDmg"};
  EXPECT_EQ(namesOf(static_cast<SignalInstaller::Declared*>(nullptr)), table);

  loadLevel("TestLevel", false);
  auto sceneBus = context->container().resolve<di::SignalBus>();
  ASSERT_NE(sceneBus->parent(), nullptr);
  // The question goes to the parent bus, so signals declared only on the scene's bus would not
  // pass.
  EXPECT_TRUE(allDeclared(*sceneBus->parent(), static_cast<SignalInstaller::Declared*>(nullptr)));
}

TEST_F(SignalsTest, FiredAndHeardFromTheSceneContextByValue) {
  loadLevel("TestLevel", false);
  auto bus = context->container().resolve<di::SignalBus>();
  std::vector<int> hps;
  int critical = 0;
  bool choice = false;
  // The handlers write to the locals above by reference. The subscriptions are declared after
  // those locals and so are destroyed before them.
  auto a = bus->subscribe<SignalHpBarUpdate>([&](const SignalHpBarUpdate& s) { hps.push_back(s.Hp); });
  auto b = bus->subscribe<SignalCriticalDmg>([&](const SignalCriticalDmg&) { ++critical; });
  // The answer travels back through the callback inside the signal: calling Action(true) sets
  // choice in the test.
  auto c = bus->subscribe<SignalQuestionChoice>([&](const SignalQuestionChoice& s) { s.Action(true); });
  bus->fire(SignalHpBarUpdate{3, {0.f, 0.f}});
  bus->fire(SignalHpBarUpdate{0, {0.f, 0.f}});  // the last hit is delivered like any other value
  bus->fire(SignalHpBarUpdate{-2, {0.f, 0.f}});
  bus->fire<SignalCriticalDmg>();
  bus->fire(SignalQuestionChoice{"Consent?", [&](bool yes) { choice = yes; }});
  // No frame runs between firing and this check, so delivery has to happen inside fire, in firing
  // order.
  EXPECT_EQ(hps, (std::vector<int>{3, 0, -2}));
  EXPECT_EQ(critical, 1);
  EXPECT_TRUE(choice);
  // Disposing ends this subscription, so the fourth value, 1, is not recorded and the size stays
  // 3.
  a.dispose();
  bus->fire(SignalHpBarUpdate{1, {0.f, 0.f}});
  EXPECT_EQ(hps.size(), 3u);
}

}  // namespace
