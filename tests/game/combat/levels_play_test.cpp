// The seven shipped levels played through the touchpad: a timely player wins each with every
// enemy fought, a player who never touches the screen loses the first.
#include <gtest/gtest.h>

#include <string>

#include "game/combat/combat_fixture.hpp"

namespace combat_test {
namespace {

class LevelsPlayTest : public CombatFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelsPlayTest, TimelyPlayerWins) {
  Load(GetParam());
  const int frames = PlayTimely(60 * 240);
  EXPECT_EQ(Stage(), EGameStage::Complete) << "after " << frames << " frames";
  EXPECT_TRUE(world->filter<entities::Inc<NpcComponent>>().empty()) << "every enemy fought and gone";
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelsPlayTest,
                         ::testing::Values("Level_01", "Level_02", "Level_03", "Level_04", "Level_05", "Level_06",
                                           "Level_07"));

using IdleTest = CombatFixture;

TEST_F(IdleTest, PlayerWhoNeverTouchesLosesTheFirstLevel) {
  Load("Level_01");
  ASSERT_TRUE(RunUntil([&] { return Stage() == EGameStage::Lose; }, 60 * 90));
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

}  // namespace
}  // namespace combat_test
