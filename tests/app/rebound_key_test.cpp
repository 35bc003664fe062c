// A finger key rebound in the settings raises the shield through the window's input, the touchpad
// and the fight; the old key no longer does.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/level_screens_fixture.hpp"
#include "engine/core/key_bindings.hpp"
#include "engine/render/desktop.hpp"
#include "engine/render/input_feeder.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "game/screens/settings/game_settings.hpp"
#include "simple_ui/selectables/custom_button.hpp"

namespace screens_test {
namespace {

using runtime::game::ui::windows::InGameButtonsView;

// Everything but the type and the key code stays zero.
SDL_Event keyEvent(Uint32 type, SDL_Keycode k) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  return e;
}

class ReboundKeyTest : public LevelScreensTest {
 public:
  void TearDown() override {
    // The session was opened on the engine, so it must go before the base class destroys that
    // engine.
    session.reset();
    // The bindings are static; without the reset the next test would start with F as the finger.
    engine::KeyBindings::reset();
    LevelScreensTest::TearDown();
  }
  ELevelState LevelState() { return First<LevelStateComponent>().get<LevelStateComponent>().State; }
  // Sends one key press and no release, so the key stays down after the frames until Lift is
  // called.
  void Hold(SDL_Keycode k, int frames) {
    session->input().handle(keyEvent(SDL_KEYDOWN, k));
    for (int i = 0; i < frames; ++i) session->frame();
  }
  void Lift(SDL_Keycode k) {
    session->input().handle(keyEvent(SDL_KEYUP, k));
    for (int i = 0; i < 3; ++i) session->frame();
  }
  std::unique_ptr<engine::render::DesktopSession> session;
};

TEST_F(ReboundKeyTest, AReboundFingerKeyRaisesTheShield) {
  Load("Level_01");
  Click(View<InGameButtonsView>()->StartToPlay);
  // Waits up to 20 seconds, 1200 frames, for the knight to meet an enemy, so the keys are tried
  // during a fight.
  ASSERT_TRUE(RunUntil([&] { return !First<CurrentNpcComponent>().isNull(); }, 60 * 20));
  ASSERT_TRUE(Project().container().resolve<runtime::game::settings::IGameSettings>()->Rebind(
      engine::KeyRole::Pointer, engine::Key::F));
  engine::render::chooseVideoDriver(true);
  engine::render::DesktopOptions o;
  o.hidden = true;
  o.vsync = false;
  std::string error;
  session = engine::render::DesktopSession::open(*_engine, o, error);
  ASSERT_NE(session, nullptr) << error;
  session->frame();
  // The shield must be down beforehand, or the check on F would prove nothing.
  ASSERT_NE(LevelState(), ELevelState::Block);

  Hold(SDLK_SPACE, 3);
  EXPECT_NE(LevelState(), ELevelState::Block) << "Space is no longer the finger";
  // Space is released before F is pressed, so a raised shield can only come from F.
  Lift(SDLK_SPACE);
  Hold(SDLK_f, 3);
  EXPECT_EQ(LevelState(), ELevelState::Block) << "F holds the shield up";
  Lift(SDLK_f);
  EXPECT_EQ(Errors(), 0u);
}

}  // namespace
}  // namespace screens_test
