// The touchpad through the real path: core input, the event system, the touchpad view and its
// controller, the input system, the knight's actions.
#include <gtest/gtest.h>

#include "engine/core/transform.hpp"
#include "game/combat/combat_fixture.hpp"
#include "game/combat/input/player_input_system.hpp"
#include "game/combat/input/swipe_manager.hpp"
#include "game/combat/input/touchpad_view_controller.hpp"
#include "tween/tween.hpp"

namespace combat_test {
namespace {

class InputTest : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    Load();
    RunToFirstFight();
    ASSERT_EQ(Level(), ELevelState::PreBlock);
    input = context->container().resolve<ecs::game::systems::combat::PlayerInputSystem>();
    controller = context->container().resolve<game::combat::TouchpadViewController>();
  }
  std::shared_ptr<ecs::game::systems::combat::PlayerInputSystem> input;
  std::shared_ptr<game::combat::TouchpadViewController> controller;
};

// Only the first finger down and the last finger up reach the fight.
TEST_F(InputTest, SecondFingerNeitherPressesNorReleases) {
  const engine::Vec2 second{100.f, 300.f};
  struct Step {
    int finger;
    bool down;
    int taps;
    bool pressed;
    ELevelState level;
  } steps[] = {{0, true, 1, true, ELevelState::Block},
               {1, true, 2, true, ELevelState::Block},
               {0, false, 1, true, ELevelState::Block},
               {1, false, 0, false, ELevelState::PreBlock}};
  for (const Step& s : steps) {
    const engine::Vec2 at = s.finger == 0 ? TOUCH : second;
    s.down ? engine::Input::feedPointerDown(s.finger, at) : engine::Input::feedPointerUp(s.finger, at);
    Frames(1);
    SCOPED_TRACE(::testing::Message() << "finger " << s.finger << (s.down ? " down" : " up"));
    EXPECT_EQ(controller->TapCount(), s.taps);
    EXPECT_EQ(input->Pressed(), s.pressed);
    EXPECT_EQ(Level(), s.level);
  }
}

// Down and up before one frame: the press asks for the shield, the release reads the state of the
// frame's start and only lowers it, so the state becomes Block with no finger down.
TEST_F(InputTest, PressAndReleaseInOneFrame) {
  Press();
  Release();
  Frames(1);
  EXPECT_FALSE(input->Pressed());
  EXPECT_EQ(controller->TapCount(), 0);
  EXPECT_EQ(Level(), ELevelState::Block);
  Release();  // a release with nothing pressed is nothing
  Frames(1);
  EXPECT_EQ(Level(), ELevelState::Block);
}

// The shield starts moving in the run of the press's frame or the next, never later.
TEST_F(InputTest, PressRaisesTheShieldWithinAFrame) {
  engine::Transform* shield = KnightView()->Shield();
  ASSERT_NE(shield, nullptr);
  Frames(30);  // past the idle sway's start
  Press();
  Frames(1);
  EXPECT_EQ(Level(), ELevelState::Block);
  EXPECT_TRUE(tween::isTweening(shield));
  const engine::Vec3 at = shield->localPosition();
  Frames(1);
  const engine::Vec3 up = KnightView()->ShieldTweenTo()->localPosition();
  EXPECT_LT(engine::math::distance(shield->localPosition(), up), engine::math::distance(at, up))
      << "moving up towards the raised pose";
}

// A drag before the level's entities exist has nowhere to go and is dropped.
TEST(TouchpadControllerTest, DragWithoutInputEntityIsDropped) {
  engine::Engine eng;
  auto world = std::make_shared<entities::World>();
  game::combat::TouchpadViewController controller(world);
  engine::ui::PointerEventData e;
  e.position = {10.f, 20.f};
  controller.OnDragAction(e);
  controller.OnPointerDownAction(e);  // inactive: ignored
  EXPECT_EQ(controller.TapCount(), 0);
  controller.SetActive(true);
  controller.OnPointerUpAction(e);  // more ups than downs: the count stays at zero
  EXPECT_EQ(controller.TapCount(), 0);
  EXPECT_EQ(world->filter<entities::Inc<PointerDragComponent>>().count(), 0u);
}

TEST(SwipeTest, DirectionsOfPointerMovements) {
  using game::combat::Swipe;
  using game::combat::SwipeManager;
  struct Case {
    engine::Vec2 move;
    bool swipe;
    Swipe dir;
  } cases[] = {{{0, 200}, true, Swipe::Up},      {{0, 199}, false, Swipe::Up},
               {{80, 300}, true, Swipe::Up},     {{0, -250}, true, Swipe::Down},
               {{-300, 20}, true, Swipe::Left},  {{300, -20}, true, Swipe::Right},
               {{200, 200}, false, Swipe::Up},   {{0, 0}, false, Swipe::Up}};
  for (const Case& c : cases) {
    Swipe out = Swipe::Up;
    EXPECT_EQ(SwipeManager::Classify(c.move, 200.f, out), c.swipe) << c.move.x << "," << c.move.y;
    if (c.swipe) {
      EXPECT_EQ(out, c.dir) << c.move.x << "," << c.move.y;
    }
  }
}

}  // namespace
}  // namespace combat_test
