// The first shipped level played through the touchpad by a player who never touches the screen: the
// knight loses. (The perfect bot plays all seven through the executable, tests/main.)
#include <gtest/gtest.h>

#include "game/combat/combat_fixture.hpp"

namespace combat_test {
namespace {

using IdleTest = CombatFixture;

TEST_F(IdleTest, PlayerWhoNeverTouchesLosesTheFirstLevel) {
  Load("Level_01");
  ASSERT_TRUE(RunUntil([&] { return Stage() == EGameStage::Lose; }, 60 * 90));
  EXPECT_EQ(KnightHp(), 0);
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

}  // namespace
}  // namespace combat_test
