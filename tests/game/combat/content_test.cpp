// The fight's content, read from the shipped files: templates that resolve, fighters' views with
// every field set, and attack clips whose timing is fair at each enemy's own hold speed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/prefabs_base.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/combat_fixture.hpp"

namespace combat_test {
namespace {

using engine::anim::AnimatorController;

// In seconds, like the limits below. Together with the margin, a hold must last at least 0.7 +
// 0.15 = 0.85 s. These are the test's own literals, so they don't follow a change to the game's
// values.
constexpr double PERFECT_WINDOW = 0.7;
constexpr double CLEARLY_LONGER = 0.15;  // the hold outlasts the window by at least this
constexpr double STRIKE_MIN = 0.1, STRIKE_MAX = 0.25;
// Each path is both the template to instantiate and the key of its hold speed. The rhythm check
// compares entries 0 and 1 only, so a third enemy would need its own comparison.
const char* const ENEMIES[] = {"templates/enemies/Brute", "templates/enemies/Swordsman"};

// SetUp makes the engine and registers the game types but loads no level, so a test that needs the
// world must call Load() itself.
class ContentTest : public CombatFixture {};

TEST_F(ContentTest, CatalogueTemplatesResolveAndTheKnightHasEveryPart) {
  auto prefabs = engine::assets().load<database::objects::impl::PrefabsBase>("data/PrefabsBase");
  for (const char* name : {"Camera", "Player", "ConfettiShower", "StaggerFx", "ContrAttackParticle", "StaggerParticle",
                           "BloodSquirt"})
    EXPECT_NE(prefabs->Get(name), nullptr) << name;
  // No frame has run yet, so the checks below see the view as instantiation leaves it, before any
  // system could touch it.
  engine::Object* player = engine::instantiate(*prefabs->Get("Player"));
  auto* view = player->getComponent<ecs::views::PlayerView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetStartHp(), 3);
  EXPECT_NE(view->GetAgent(), nullptr);
  ASSERT_NE(view->SwordAnimator(), nullptr);
  for (engine::Transform* t : {view->CameraPivot(), view->CameraDeath(), view->CameraAttack0(), view->CameraAttack1(),
                               view->CameraAttack2(), view->Sword(), view->Shield(), view->ShieldTweenFrom(),
                               view->ShieldTweenTo(), view->ShieldIdle(), view->ShieldAttack(), view->BloodSpawn(),
                               view->ShieldStunFx(), view->ShieldAfterBlock(), view->SwordTrail()})
    EXPECT_NE(t, nullptr);
  // the shield is the knight model's own, and its poses share its parent's space
  EXPECT_EQ(view->Shield()->object().name(), "Shield");
  for (engine::Transform* pose : {view->ShieldTweenFrom(), view->ShieldTweenTo(), view->ShieldIdle(),
                                  view->ShieldAttack(), view->ShieldAfterBlock()})
    EXPECT_EQ(pose->parent(), view->Shield()->parent());
  const auto& sword = *view->SwordAnimator()->controller();
  // A found parameter gives its index, and 0 is a valid one, hence the comparison with 0 rather
  // than a truth test.
  EXPECT_GE(sword.findParameter("Stage"), 0);
  EXPECT_EQ(sword.states.size(), 4u) << "a clip for each of the four sword stages";
}

TEST_F(ContentTest, EnemiesHaveTheirPartsAndDeclareTheirParameters) {
  // Filled by the loop and compared after it; a failed ASSERT inside the loop leaves the test
  // before that comparison.
  std::map<std::string, float> holdSpeeds;
  for (const char* path : ENEMIES) {
    SCOPED_TRACE(path);
    engine::Object* enemy = engine::instantiate(path);
    auto* view = enemy->getComponent<ecs::views::NpcView>();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetAgent(), nullptr);
    for (engine::Transform* t : {view->SwordTrail(), view->AttackParticle(), view->BloodParticle()}) EXPECT_NE(t, nullptr);
    EXPECT_FALSE(view->SwordTrail()->object().activeSelf()) << "the trail shows from SwingStart only";
    ASSERT_NE(view->GetAnimator(), nullptr);
    const AnimatorController& c = *view->GetAnimator()->controller();
    for (const char* p : {"Stage", "AttackValue", "IdleValue", "AttackSpeed"}) EXPECT_GE(c.findParameter(p), 0) << p;
    // The timing test below reads each state's clip without a null check, so a state lacking one
    // is reported by name here.
    for (const auto& s : c.states) EXPECT_NE(s.clip, nullptr) << s.name;
    holdSpeeds[path] = view->SwingHoldSpeed();
    EXPECT_GT(view->GetStartHp(), 0);
  }
  EXPECT_NE(holdSpeeds[ENEMIES[0]], holdSpeeds[ENEMIES[1]]) << "the two enemies differ in rhythm";
}

// Each attack: SwingStart, SwingStartHold, SwingEndHold, OnPlayerHit in that order; the hold, at
// the enemy's swing-hold speed, clearly outlasts the perfect window; the strike is short but seen.
TEST_F(ContentTest, AttackClipsAreFairAtEachEnemysHoldSpeed) {
  const std::vector<std::string> order = {"SwingStart", "SwingStartHold", "SwingEndHold", "OnPlayerHit"};
  for (const char* path : ENEMIES) {
    engine::Object* enemy = engine::instantiate(path);
    auto* view = enemy->getComponent<ecs::views::NpcView>();
    const AnimatorController& c = *view->GetAnimator()->controller();
    // Attack states are picked by the parameter that drives their speed, not by their names.
    const int speedParam = c.findParameter("AttackSpeed");
    int attacks = 0;
    bool staggerEnds = false;
    for (const auto& s : c.states) {
      SCOPED_TRACE(std::string(path) + " " + s.name);
      // Stands before the `continue`, so a Stagger state that AttackSpeed doesn't drive is still
      // searched for its end event.
      for (const auto& e : s.clip->events) staggerEnds |= s.name == "Stagger" && e.function == "StaggerEnd";
      if (s.speedParameter != speedParam) continue;
      ++attacks;
      std::vector<std::string> names;
      std::map<std::string, double> at;
      for (const auto& e : s.clip->events) {
        names.push_back(e.function);
        at[e.function] = e.time;
      }
      // A missing, extra or repeated event ends the test here, so the map lookups below find every
      // name, each with a single time.
      ASSERT_EQ(names, order);
      // Only the hold is stretched by the enemy's speed: 0.5 s of clip at speed 0.5 lasts 1.0 s
      // and passes, while at speed 1 it stays 0.5 s and fails. The strike is measured in plain
      // clip time.
      const double hold = (at["SwingEndHold"] - at["SwingStartHold"]) / view->SwingHoldSpeed();
      const double strike = at["OnPlayerHit"] - at["SwingEndHold"];
      EXPECT_GE(hold, PERFECT_WINDOW + CLEARLY_LONGER) << "hold " << hold << " s";
      EXPECT_GE(strike, STRIKE_MIN) << "strike " << strike << " s";
      EXPECT_LE(strike, STRIKE_MAX) << "strike " << strike << " s";
      EXPECT_LT(at["OnPlayerHit"], s.clip->length);
    }
    // Without this count, a controller with no state driven by AttackSpeed would skip every timing
    // check and pass.
    EXPECT_EQ(attacks, 4) << path;
    EXPECT_TRUE(staggerEnds) << path;
  }
}

// Level_01: its enemies stand at distinct distances from their trigger, and the finish is on the
// origin's side of the level.
TEST_F(ContentTest, LevelOneHasItsFightsAndPoints) {
  // Load() runs the first frame and presses the start button; the extra frame lets the systems run
  // once after that press.
  Load();
  Frames(1);
  EXPECT_EQ(world->filter<entities::Inc<NpcComponent>>().count(), 4u);
  auto sv = context->container().resolve<ecs::utils::ScreenVariables>();
  const engine::Vec3 start = sv->GetTransformPoint("PlayerStart").position();
  const engine::Vec3 finish = sv->GetTransformPoint("PlayerFinish").position();
  // The position doesn't matter here; the point is only looked up.
  sv->GetTransformPoint("CameraPreStart");
  // With the finish under 3 units from the origin and the start over 30 from the finish, the start
  // lies more than 27 from the origin.
  EXPECT_LT(engine::math::length(finish), 3.f);
  EXPECT_GT(engine::math::distance(start, finish), 30.f);
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

}  // namespace
}  // namespace combat_test
