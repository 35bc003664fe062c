// The settings window from the main menu and the in-game menu (keys alone and clicks), settings kept
// over a restart in the real preference store, and the pause when the window loses focus.
#include <gtest/gtest.h>

#include "app/level_screens_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/key_bindings.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "game/screens/in_game_menu/in_game_menu.hpp"
#include "game/screens/menus/menus.hpp"
#include "game/screens/settings/game_settings.hpp"
#include "data/audio/audio_base.hpp"
#include "orb_utils/audio/orb_audio_sources.hpp"
#include "game/screens/settings/settings_window.hpp"
#include "persistence/preferences/ipreference_store.hpp"
#include "services/vibrator.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"

namespace screens_test {
namespace {

using namespace runtime::game::ui::windows;
using runtime::game::settings::IGameSettings;

class SettingsTest : public LevelScreensTest {
 public:
  void TearDown() override {
    engine::Screen::setFocused(true);
    engine::KeyBindings::reset();
    LevelScreensTest::TearDown();
  }
  std::shared_ptr<IGameSettings> Settings() { return Project().container().resolve<IGameSettings>(); }
  void Key(engine::Key k) {
    engine::Input::feedKeyDown(k);
    Frames(1);
    engine::Input::feedKeyUp(k);
    Frames(1);
  }
  void OpenMainMenu() {
    Project();
    _engine->scenes().loadScene("SplashScene");
    ASSERT_TRUE(FinishChange());
    Manager()->LoadScene(app::EScene::MainMenu);
    ASSERT_TRUE(FinishChange());
    context = di::SceneContext::find("[MENU CONTEXT]");
    ASSERT_NE(context, nullptr);
  }
  void StartFight() {
    Load("Level_01");
    Click(View<InGameButtonsView>()->StartToPlay);
    ASSERT_TRUE(RunUntil([&] { return !First<CurrentNpcComponent>().isNull(); }, 60 * 20));
  }
};

// Keys alone: down to Settings, confirm opens them, confirm on the first switch turns music off at
// once, back returns to the menu.
TEST_F(SettingsTest, MainMenuSettingsWithKeysAlone) {
  OpenMainMenu();
  ASSERT_EQ(Top(), "MainMenu");
  Frames(2);
  Key(engine::Key::Down);
  Key(engine::Key::Enter);
  ASSERT_EQ(Top(), "Settings");
  SettingsView* v = View<SettingsView>();
  EXPECT_TRUE(v->Music->isOn());
  EXPECT_EQ(v->MusicState->text(), "<b>ON</b>");
  Key(engine::Key::Enter);
  EXPECT_FALSE(Settings()->MusicOn());
  EXPECT_EQ(v->MusicState->text(), "<b>OFF</b>");
  EXPECT_TRUE(Settings()->SoundFxOn()) << "only the selected switch changed";
  Key(engine::Key::Escape);
  EXPECT_EQ(Top(), "MainMenu");
  EXPECT_EQ(Errors(), 0u);
}

// From the paused level: the settings open over the menu, the vibration switch is honoured by the
// next blow's vibration at once, and closing them comes back to the menu with the level still paused.
TEST_F(SettingsTest, InGameMenuSettingsTakeEffectAtOnce) {
  StartFight();
  Click(View<InGameButtonsView>()->InGameMenuButton);
  ASSERT_EQ(Top(), "InGameMenu");
  Click(View<InGameMenuView>()->Settings);
  ASSERT_EQ(Top(), "Settings");
  EXPECT_EQ(Stage(), EGameStage::Pause);
  Click(View<SettingsView>()->Vibration);
  EXPECT_FALSE(Settings()->VibrationOn());
  Click(View<SettingsView>()->Assist);
  EXPECT_TRUE(Settings()->AssistOn());
  Click(View<SettingsView>()->Close);
  EXPECT_EQ(Top(), "InGameMenu");
  EXPECT_EQ(Stage(), EGameStage::Pause);
  Click(View<InGameMenuView>()->Continue);
  services::Vibrator::clearCalls();
  // No finger: the first blow lands on the lowered shield, which would vibrate.
  const int hp = KnightHp();
  ASSERT_TRUE(RunUntil([&] { return KnightHp() < hp; }, 60 * 20));
  Frames(2);
  EXPECT_TRUE(services::Vibrator::calls().empty());
  EXPECT_EQ(Errors(), 0u);
}

// A key button waits for the next key; that key then acts as the finger and is stored.
TEST_F(SettingsTest, RebindingTheFingerStoresTheKey) {
  OpenMainMenu();
  Click(View<MainMenuView>()->Settings);
  SettingsView* v = View<SettingsView>();
  Click(v->KeyFinger);
  EXPECT_EQ(v->KeyFingerState->text(), std::string("<b>") + SettingsController::WAITING_TEXT + "</b>");
  EXPECT_TRUE(engine::KeyBindings::capturing());
  ASSERT_TRUE(engine::KeyBindings::offerToCapture(engine::Key::F, true));  // as the window's feeder does
  Frames(1);
  EXPECT_EQ(v->KeyFingerState->text(), "<b>F</b>");
  EXPECT_EQ(engine::KeyBindings::keyOf(engine::KeyRole::Pointer), engine::Key::F);
  auto prefs = Project().container().resolve<orb_utils::preferences::IPreferenceStore>();
  EXPECT_EQ(prefs->GetValue<std::int32_t>("keyfinger", 0), static_cast<std::int32_t>(engine::Key::F));
  // Closing while a key is awaited ends the wait.
  Click(v->KeyBack);
  Click(v->Close);
  EXPECT_FALSE(engine::KeyBindings::capturing());
  EXPECT_EQ(engine::KeyBindings::keyOf(engine::KeyRole::Cancel), engine::Key::Escape);
}

// Over the real preference store on disk: switched off, on and rebound, all as left after a restart
// (nothing turns them back on at start).
TEST_F(SettingsTest, SettingsSurviveARestart) {
  {
    auto s = Settings();
    s->SetMusicOn(false);
    s->SetSoundFxOn(false);
    s->SetVibrationOn(false);
    s->SetAssistOn(true);
    ASSERT_TRUE(s->Rebind(engine::KeyRole::Pointer, engine::Key::J));
    ASSERT_TRUE(s->Rebind(engine::KeyRole::Submit, engine::Key::J));  // taken: the finger gets Enter
  }
  engine::KeyBindings::reset();
  MakeEngine();
  auto s = Settings();
  EXPECT_FALSE(s->MusicOn());
  EXPECT_FALSE(s->SoundFxOn());
  EXPECT_FALSE(s->VibrationOn());
  EXPECT_TRUE(s->AssistOn());
  EXPECT_EQ(engine::KeyBindings::keyOf(engine::KeyRole::Pointer), engine::Key::Enter);
  EXPECT_EQ(engine::KeyBindings::keyOf(engine::KeyRole::Submit), engine::Key::J);
  EXPECT_EQ(engine::KeyBindings::keyOf(engine::KeyRole::Cancel), engine::Key::Escape);
}

// The theme loops from the start of the run; the music switch stops it at once and starts it again,
// and a run started with music off stays silent until it is switched on.
TEST_F(SettingsTest, TheThemePlaysWhileMusicIsOn) {
  OpenMainMenu();
  auto music = [&] {
    auto* sources = engine::scenes().findObjectOfType<orb_utils::orb_audio::OrbAudioSources>();
    return sources ? sources->MusicAudioSource() : nullptr;
  };
  auto theme = Project().container().resolve<database::audio::IAudioBase>()->Get("Theme");
  ASSERT_NE(music(), nullptr);
  EXPECT_TRUE(music()->isPlaying());
  EXPECT_EQ(music()->clip(), theme);
  EXPECT_TRUE(music()->loop());
  Settings()->SetMusicOn(false);
  EXPECT_FALSE(music()->isPlaying());
  Settings()->SetMusicOn(true);
  EXPECT_TRUE(music()->isPlaying());
  Settings()->SetMusicOn(true);  // already on: the theme goes on, not from its start again
  EXPECT_TRUE(music()->isPlaying());
  Settings()->SetMusicOn(false);
  MakeEngine();
  OpenMainMenu();
  EXPECT_FALSE(music()->isPlaying());
  Settings()->SetMusicOn(true);
  EXPECT_TRUE(music()->isPlaying());
  EXPECT_EQ(Errors(), 0u);
}

// A stored key that is no key, or one that can't carry a role, leaves the default and says so.
TEST_F(SettingsTest, AStoredKeyThatCantBeBoundKeepsTheDefault) {
  {
    auto prefs = Project().container().resolve<orb_utils::preferences::IPreferenceStore>();
    prefs->SetValue<std::int32_t>("keyfinger", static_cast<std::int32_t>(engine::Key::Up));
    prefs->SetValue<std::string>("keyback", "Escape");
    prefs->Save();
  }
  MakeEngine();
  Settings();
  EXPECT_EQ(engine::KeyBindings::keyOf(engine::KeyRole::Pointer), engine::Key::Space);
  EXPECT_EQ(engine::KeyBindings::keyOf(engine::KeyRole::Cancel), engine::Key::Escape);
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "[GameSettingsService]"));
}

// Focus loss pauses only a level in play: not a paused one, not the end screens, not a scene change.
TEST_F(SettingsTest, FocusLossOpensTheMenuOnlyDuringPlay) {
  StartFight();
  engine::Screen::setFocused(false);
  Frames(1);
  EXPECT_EQ(Top(), "InGameMenu");
  EXPECT_EQ(Stage(), EGameStage::Pause);
  const double paused = engine::Time::time();
  Frames(30);
  EXPECT_EQ(engine::Time::time(), paused) << "game time stands still";
  engine::Screen::setFocused(true);
  engine::Screen::setFocused(false);  // again while paused: nothing more
  Frames(1);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"GetType", "InGameMenu"}));
  engine::Screen::setFocused(true);
  Click(View<InGameMenuView>()->Continue);
  EXPECT_EQ(Stage(), EGameStage::Play);

  ecs::utils::EcsExtensions::SetStage(*world, EGameStage::Lose);
  Frames(60);
  const std::string endTop = Top();
  engine::Screen::setFocused(false);
  Frames(1);
  EXPECT_EQ(Top(), endTop) << "the end screen stays";
  engine::Screen::setFocused(true);
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(SettingsTest, FocusLossDuringASceneChangeDoesNothing) {
  StartFight();
  Manager()->ReloadScene();
  engine::Screen::setFocused(false);
  Frames(1);
  EXPECT_NE(Top(), "InGameMenu");
  engine::Screen::setFocused(true);
  ASSERT_TRUE(FinishChange());
  Rebind();
  Frames(1);
  EXPECT_EQ(Stage(), EGameStage::Play);
  EXPECT_EQ(Errors(), 0u);
}

}  // namespace
}  // namespace screens_test
