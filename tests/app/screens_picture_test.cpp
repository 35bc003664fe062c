// The screens of a level as a player sees them at 540 x 960: the HUD over a fight, the pause menu,
// level complete once the reward landed and game over. BULWARK_KEEP_PICTURE=<folder> keeps the PNGs.
#include <gtest/gtest.h>

#include "app/level_screens_fixture.hpp"
#include "engine/render/desktop.hpp"
#include "engine/render/picture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/ui/graphic.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "simple_ui/selectables/custom_button.hpp"

namespace screens_test {
namespace {

using namespace runtime::game::ui::windows;

class ScreensPictureTest : public LevelScreensTest {
 protected:
  // One frame drawn by a window opened for it: the frames between shots run without drawing.
  Picture Shoot(const std::string& tag) {
    engine::render::chooseVideoDriver(true);
    engine::render::DesktopOptions o;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    auto session = engine::render::DesktopSession::open(*_engine, o, error);
    EXPECT_NE(session, nullptr) << error;
    return session ? shootPicture(*session, tag) : Picture{};
  }
  // The mean colour of a box given in fractions of the picture.
  static engine::Vec3 Mean(const Picture& p, float x0, float y0, float x1, float y1) {
    return p.mean(int(x0 * p.w), int(y0 * p.h), int(x1 * p.w), int(y1 * p.h));
  }
  static bool Gold(engine::Vec3 c) { return c.r > 0.55f && c.g > 0.4f && c.b < 0.45f && c.r > c.b + 0.25f; }
  static bool Dark(engine::Vec3 c) { return c.r + c.g + c.b < 0.9f; }
};

TEST_F(ScreensPictureTest, HudOverAFightAndThePauseMenu) {
  Load("Level_01");
  Click(View<InGameButtonsView>()->StartToPlay);
  ASSERT_TRUE(RunUntil([&] { return !First<CurrentNpcComponent>().isNull(); }, 60 * 20));
  Frames(40);
  Picture hud = Shoot("screens_hud_fight");
  ASSERT_EQ(hud.w, 540);
  EXPECT_TRUE(Dark(Mean(hud, 0.3f, 0.01f, 0.6f, 0.03f))) << "slate top bar";
  EXPECT_TRUE(Gold(Mean(hud, 0.06f, 0.03f, 0.12f, 0.05f))) << "gold menu button";
  Click(View<InGameButtonsView>()->InGameMenuButton);
  Picture menu = Shoot("screens_menu");
  EXPECT_TRUE(Gold(Mean(menu, 0.3f, 0.54f, 0.7f, 0.555f))) << "gold Continue";
}

TEST_F(ScreensPictureTest, EndScreensOnceTheirEntranceIsDone) {
  Load("TestScreensFinish");
  ecs::utils::EcsExtensions::SetStage(*world, EGameStage::Complete);
  Frames(60 * 4);
  Picture won = Shoot("screens_level_complete");
  EXPECT_TRUE(Gold(Mean(won, 0.35f, 0.8f, 0.65f, 0.82f))) << "gold Next";
  MakeEngine();
  Load("TestScreensDuel");
  ecs::utils::EcsExtensions::SetStage(*world, EGameStage::Lose);
  Frames(60 * 3);
  Picture lost = Shoot("screens_game_over");
  EXPECT_TRUE(Gold(Mean(lost, 0.35f, 0.8f, 0.65f, 0.82f))) << "gold Try again";
}

}  // namespace
}  // namespace screens_test
