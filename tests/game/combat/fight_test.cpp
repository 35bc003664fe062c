// Level_01 played through the touchpad: a timely player wins it, a player who never touches it loses.
#include <gtest/gtest.h>

#include "game/combat/combat_fixture.hpp"

namespace combat_test {
namespace {

class FightTest : public CombatFixture {
 protected:
  // A player who raises the shield as the blow comes, lets go once the enemy staggers and strikes
  // back at once. Returns the frames played.
  int PlayTimely(int limit) {
    bool down = false;
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      const EGameStage stage = Stage();
      if (stage == EGameStage::Complete || stage == EGameStage::Lose) return i + 1;
      const ELevelState level = Level();
      const bool fighting = !Current().isNull();
      const ENpcState npc = fighting ? CurrentState() : ENpcState::Idle;
      if (!down && (level == ELevelState::PreBlock || level == ELevelState::WaitingForAttack) &&
          npc == ENpcState::Attack) {
        Press();
        down = true;
      } else if (down && level == ELevelState::Block && npc == ENpcState::Stagger) {
        Release();
        down = false;
      } else if (!down && level == ELevelState::BeforeContrAttack) {
        Press();
        down = true;
      } else if (down && level != ELevelState::Block) {
        Release();
        down = false;
      }
    }
    return limit;
  }
};

TEST_F(FightTest, TimelyPlayerWinsTheLevel) {
  Load();
  PlayTimely(60 * 120);
  EXPECT_EQ(Stage(), EGameStage::Complete);
  EXPECT_EQ(KnightHp(), 3);
  EXPECT_TRUE(world->filter<entities::Inc<NpcComponent>>().empty()) << "every enemy fought and gone";
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

TEST_F(FightTest, PlayerWhoNeverTouchesLoses) {
  Load();
  ASSERT_TRUE(RunUntil([&] { return KnightHp() <= 0; }, 60 * 60));
  entities::Entity enemy = Current();
  ASSERT_FALSE(enemy.isNull());
  EXPECT_NE(Stage(), EGameStage::Lose);
  Frames(1);
  EXPECT_EQ(Stage(), EGameStage::Lose);
  EXPECT_FALSE(enemy.has<CurrentNpcComponent>());
  Frames(1);  // its request is handled by the next run
  EXPECT_EQ(enemy.get<NpcComponent>().State, ENpcState::Idle);
  Frames(600);  // no delay started before the death moves it on
  EXPECT_EQ(enemy.get<NpcComponent>().State, ENpcState::Idle);
  EXPECT_EQ(Stage(), EGameStage::Lose);
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

}  // namespace
}  // namespace combat_test
