#include <gtest/gtest.h>

#include "game/combat/combat_fixture.hpp"

namespace combat_test {
namespace {

class FightTest : public CombatFixture {};

TEST_F(FightTest, Smoke) {
  Load();
  ELevelState last = ELevelState::Start;
  ENpcState lastNpc = ENpcState::Idle;
  for (int i = 0; i < 3000; ++i) {
    Frames(1);
    if (Level() != last) {
      last = Level();
      printf("frame %lld level %d hp %d\n", (long long)Frame(), (int)last, KnightHp());
    }
    if (!Current().isNull() && CurrentState() != lastNpc) {
      lastNpc = CurrentState();
      printf("frame %lld npc %d\n", (long long)Frame(), (int)lastNpc);
    }
    if (Stage() == EGameStage::Lose) break;
  }
  printf("stage %d knight at %f %f %f\n%s", (int)Stage(), KnightView()->Transform().position().x,
         KnightView()->Transform().position().y, KnightView()->Transform().position().z, ErrorText().c_str());
}

}  // namespace
}  // namespace combat_test
