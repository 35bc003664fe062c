// The wind-up mark: it drops on the enemy in the frame its "SwingStart" clip event fires (the sword
// trail's moment), at every wind-up, and goes after its time; other enemies' clips and events add none.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/combat_fixture.hpp"
#include "game/combat/cues/wind_up_cue.hpp"

namespace combat_test {
namespace {

using game::combat::cues::WindUpCue;

class CuesTest : public CombatFixture {
 protected:
  engine::Transform* Mark(entities::Entity enemy) {
    auto* view = enemy.get<LinkComponent>().Get<ecs::views::NpcView>();
    return view ? view->Transform().find(WindUpCue::MARK_NAME) : nullptr;
  }
};

TEST_F(CuesTest, AMarkFromEachSwingStartForItsTime) {
  Load();
  std::vector<int64_t> swingStarts;
  const int sub = engine::anim::Animator::anyEventFired().subscribe([&](const engine::anim::FiredClipEvent& e) {
    if (e.name == WindUpCue::EVENT_NAME) swingStarts.push_back(Frame());
  });
  ASSERT_TRUE(RunUntil([&] { return !swingStarts.empty(); }, 60 * 20));
  const entities::Entity enemy = Current();
  ASSERT_FALSE(enemy.isNull());
  engine::Transform* mark = Mark(enemy);
  ASSERT_NE(mark, nullptr) << "in the frame of the event";
  EXPECT_GT(mark->localPosition().y, 2.f);
  Frames(static_cast<int>(WindUpCue::MARK_SECONDS * 60) + 2);
  EXPECT_EQ(Mark(enemy), nullptr) << "gone after its time";
  // The next wind-up marks again (no finger: the blow lands and the enemy swings anew).
  const size_t seen = swingStarts.size();
  ASSERT_TRUE(RunUntil([&] { return swingStarts.size() > seen; }, 60 * 20));
  if (Current() == enemy) {
    EXPECT_NE(Mark(enemy), nullptr);
  }
  engine::anim::Animator::anyEventFired().unsubscribe(sub);
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

}  // namespace
}  // namespace combat_test
