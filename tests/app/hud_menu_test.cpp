// The HUD, the in-game menu and back on every screen of a level, the splash's choice of level.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/level_screens_fixture.hpp"
#include "di/signal_bus.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/graphic.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "game/screens/hud/progress_bar.hpp"
#include "game/screens/in_game_menu/in_game_menu.hpp"
#include "game/screens/menus/menus.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace screens_test {
namespace {

using namespace runtime::game::ui::windows;
using simple_ui::EWindowLayer;
namespace SignalExtensions = simple_ui::signals::SignalExtensions;
namespace sig = runtime::signals;

// Adds short cuts for the screens of a level. They look up the view or the enemy anew on each
// call, so they stay valid after an engine or a scene has been replaced.
class HudTest : public LevelScreensTest {
 public:
  // Writes the level and the money to the saved record. To have an effect on what a level shows,
  // it must be called before that level loads.
  void SetLevel(app::EScene level, int32_t money = 300) {
    auto data = Data();
    data->GetData().Level = level;
    data->GetData().Money = money;
    data->Save(data->GetData());
  }
  std::shared_ptr<di::SignalBus> Bus() { return Resolve<di::SignalBus>(); }
  // Sends back to the Local layer, as the device's key would, and runs one frame so the windows
  // can act on it.
  void Back() {
    SignalExtensions::BackWindow(*Bus(), EWindowLayer::Local);
    Frames(1);
  }
  InGameButtonsView* Hud() { return View<InGameButtonsView>(); }
  entities::Entity Enemy() { return First<NpcComponent>(); }
  ENpcState EnemyState() { return Enemy().get<NpcComponent>().State; }
};

// Over a long pause an enemy mid-swing lands nothing; Continue (or back) gives Play the next frame
// and the swing goes on.
TEST_F(HudTest, PausedMenuStopsASwingThatGoesOnAfterContinue) {
  for (bool byBack : {false, true}) {
    SCOPED_TRACE(byBack ? "back" : "Continue");
    MakeEngine();
    Load("TestScreensDuel");
    // The enemy gets up to 1200 frames to begin a swing, so that the pause falls in the middle of
    // one.
    ASSERT_TRUE(RunUntil([&] { return !Enemy().isNull() && EnemyState() == ENpcState::Swing; }, 60 * 20));
    const int hp = KnightHp();
    Click(Hud()->InGameMenuButton);
    EXPECT_EQ(Top(), "InGameMenu");
    EXPECT_EQ(Stage(), EGameStage::Pause);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    // The state is read after the click, because the click itself may run frames before the pause
    // takes hold.
    const ENpcState held = EnemyState();
    // 300 frames would be ample for the blow to land if the swing were still running.
    Frames(300);
    EXPECT_EQ(KnightHp(), hp);
    EXPECT_EQ(EnemyState(), held);
    if (byBack)
      Back();
    else
      Click(View<InGameMenuView>()->Continue);
    EXPECT_EQ(Top(), "GetType");
    EXPECT_TRUE(Hud()->IsShow());
    EXPECT_EQ(Stage(), EGameStage::Play);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(RunUntil([&] { return KnightHp() < hp; }, 60 * 5)) << "the swing lands after all";
    EXPECT_EQ(Errors(), 0u);
  }
}

TEST_F(HudTest, RestartFromThePausedMenuLeavesTimeRunning) {
  Load("TestScreensDuel");
  Click(Hud()->InGameMenuButton);
  ASSERT_EQ(engine::Time::timeScale(), 0.f);
  Click(View<InGameMenuView>()->Restart);
  Back();  // while the level goes: no Continue
  ASSERT_TRUE(FinishChange());
  // The reload has replaced the scene, so the fixture must take up the new context and world
  // before the stage or the stack is read.
  Rebind();
  Frames(1);
  EXPECT_EQ(engine::Time::timeScale(), 1.f);
  EXPECT_EQ(Stage(), EGameStage::Play);
  EXPECT_EQ(Stack(), std::vector<std::string>{"GetType"});
}

// Back on each screen of a level: the stack and the stage after it.
TEST_F(HudTest, BackOnEveryScreen) {
  struct Case {
    const char* name;
    // Brings the freshly loaded level to the screen under test, just before the back is sent.
    std::function<void(HudTest&)> arrange;
    std::vector<std::string> stack;
    EGameStage stage;
    // Most cases wait 30 frames so that an opening window has settled. The scene change waits only
    // 2, since the back has to arrive while the load is still under way.
    int settle = 30;  // frames before the back
  };
  const std::vector<Case> cases = {
      {"hud opens the menu", [](HudTest&) {}, {"GetType", "InGameMenu"}, EGameStage::Pause},
      {"menu continues", [](HudTest& t) { t.Click(t.Hud()->InGameMenuButton); }, {"GetType"}, EGameStage::Play},
      {"consent waits for its answer", [](HudTest& t) { t.Click(t.Hud()->DropProgressButton); },
       {"GetType", "ConsentPopUp"}, EGameStage::Play},
      {"level complete stays",
       [](HudTest& t) {
         // The stage is set straight in the world, so the end screen opens without a fight having
         // to be played.
         ecs::utils::EcsExtensions::SetStage(*t.world, EGameStage::Complete);
         t.Frames(1);
       },
       {"GetType", "LevelComplete"}, EGameStage::Complete},
      {"game over stays",
       [](HudTest& t) {
         ecs::utils::EcsExtensions::SetStage(*t.world, EGameStage::Lose);
         t.Frames(1);
       },
       {"GetType", "GameOver"}, EGameStage::Lose},
      {"nothing while the scene changes", [](HudTest& t) { t.Manager()->ReloadScene(); }, {"GetType"},
       EGameStage::Play, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new engine, so that no window or stage is carried over from the one before.
    MakeEngine();
    Load("TestScreensFinish");
    c.arrange(*this);
    Frames(c.settle);
    Back();
    Frames(1);
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_EQ(Stage(), c.stage);
  }
}

// Colour goes by share of health: above 70% green, from 30% to 70% yellow, below that red. So 71
// of 100 is green, 70 and 30 are yellow and 29 is red.
TEST_F(HudTest, BarColourAndFillByShareOfTheKnightsHealth) {
  struct Row {
    int maxHp, hp;
    float fill;
    int colour;  // 1 green, 2 yellow, 3 red
  };
  // Values out of range are covered too: 5 of 3 fills the bar just to 1, and -1 of 3 fills a third
  // but is red, because the fill takes the size of the number and the colour its sign.
  const Row rows[] = {{3, 3, 1.f, 1},    {3, 2, 2.f / 3, 2}, {3, 1, 1.f / 3, 2}, {3, 0, 0.f, 3},
                      {3, 5, 1.f, 1},    {3, -1, 1.f / 3, 3}, {100, 71, 0.71f, 1}, {100, 70, 0.7f, 2},
                      {100, 30, 0.3f, 2}, {100, 29, 0.29f, 3}};
  Load("TestScreensFinish");
  InGameButtonsView* hud = Hud();
  // Index 0 is a blank, so that a row's colour number 1 to 3 can be used as the index directly.
  const engine::Color colours[] = {{}, hud->_color1, hud->_color2, hud->_color3};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.hp) + " of " + std::to_string(r.maxHp));
    hud->_maxHp = r.maxHp;
    Bus()->fire(sig::SignalHpBarUpdate{r.hp, {0.f, 0.f}});
    // Ten frames give the bar time to reach its new fill and colour before they are compared.
    Frames(10);
    EXPECT_NEAR(hud->_hpBar->progress->fillAmount(), r.fill, 1e-3f);
    const engine::Color got = hud->_hpBar->progress->color, want = colours[r.colour];
    EXPECT_NEAR(got.r, want.r, 1e-3f);
    EXPECT_NEAR(got.g, want.g, 1e-3f);
    EXPECT_NEAR(got.b, want.b, 1e-3f);
  }
}

TEST_F(HudTest, TipsOnlyOnTheFirstLevelAndThePerfectBadgeEverywhere) {
  for (app::EScene level : {app::EScene::Level_01, app::EScene::Level_02}) {
    MakeEngine();
    Project();
    // The level is saved before the scene loads; the same test scene then counts as the first or
    // the second level by the record alone.
    SetLevel(level);
    Load("TestScreensFinish");
    const bool first = level == app::EScene::Level_01;
    Bus()->fire(sig::SignalBeforeAttack{});
    Bus()->fire(sig::SignalAfterAttack{});
    Bus()->fire(sig::SignalCriticalDmg{});
    Frames(1);
    EXPECT_EQ(Hud()->Tip1->object().activeSelf(), first);
    EXPECT_EQ(Hud()->Tip2->object().activeSelf(), first);
    EXPECT_TRUE(Hud()->PerfectParry->object().activeSelf());
    // 240 frames are 4 s at 60 a second, a second longer than the tips stay.
    Frames(60 * 4);
    EXPECT_FALSE(Hud()->Tip1->object().activeSelf()) << "gone after its 3 s";
    EXPECT_FALSE(Hud()->PerfectParry->object().activeSelf());
    EXPECT_EQ(Hud()->_levelN->text(), first ? "Level 01" : "Level 02");
  }
}

// If each return of the HUD began another pulse from the size reached so far, the button would
// grow past its normal peak. Three returns in mid-pulse would show that.
TEST_F(HudTest, StartPulsesOnceHoweverOftenTheHudReturns) {
  Load("TestScreensFinish");
  engine::Transform& start = Hud()->StartToPlay->transform();
  // The resting size is taken before any frame of the pulse is awaited, since all the bounds below
  // are measured from it.
  const float rest = start.localScale().x;
  for (int i = 0; i < 3; ++i) {
    Frames(40);  // mid-pulse
    Click(Hud()->InGameMenuButton);
    Click(View<InGameMenuView>()->Continue);
  }
  float most = 0.f;
  for (int f = 0; f < 60 * 4; ++f) {
    Frames(1);
    most = std::max(most, start.localScale().x);
  }
  // With a resting size of 1, the largest size seen must lie between 1.09 and 1.101: the pulse
  // reaches its full tenth, and no more.
  EXPECT_LE(most, rest * 1.1f + 1e-3f);
  EXPECT_GT(most, rest * 1.09f);
}

// No leaves the record on disk untouched to the letter. Yes sets the level back to the first,
// keeps the money and loads that level.
TEST_F(HudTest, DropProgressAsksFirst) {
  Project();
  SetLevel(app::EScene::Level_05, 900);
  Load("TestScreensFinish");
  const std::string before = RecordOnDisk();
  Click(Hud()->DropProgressButton);
  Frames(40);
  ASSERT_EQ(Top(), "ConsentPopUp");
  Click(View<ConsentPopUpTarget>()->No);
  Frames(40);
  EXPECT_EQ(Top(), "GetType");
  EXPECT_EQ(RecordOnDisk(), before);
  Click(Hud()->DropProgressButton);
  Frames(40);
  Click(View<ConsentPopUpTarget>()->Yes);
  Frames(40);
  EXPECT_EQ(Data()->GetData().Level, app::EScene::Level_01);
  // The file holds the level as its enum number, 3 for Level_01, and the 900 coins survive the
  // drop.
  EXPECT_EQ(RecordOnDisk(), "{\"Level\":3,\"Money\":900}");
  ASSERT_TRUE(FinishChange());
  EXPECT_EQ(_engine->scenes().activeScene()->name(), "Level_01");
}

// The main menu refuses back and plays Level_01 whatever was saved.
TEST_F(HudTest, MainMenuPlaysTheFirstLevel) {
  Project();
  SetLevel(app::EScene::Level_02, 420);
  _engine->scenes().loadScene("SplashScene");
  ASSERT_TRUE(FinishChange());
  Manager()->LoadScene(app::EScene::MainMenu);
  ASSERT_TRUE(FinishChange());
  // The menu scene has a context of its own, so the fixture is pointed at it by hand; Rebind
  // follows once a level is loaded.
  context = di::SceneContext::find("[MENU CONTEXT]");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Stack(), std::vector<std::string>{"MainMenu"});
  Back();
  EXPECT_EQ(Stack(), std::vector<std::string>{"MainMenu"});
  Click(View<MainMenuView>()->PlayGame);
  ASSERT_TRUE(FinishChange());
  Rebind();
  Frames(1);
  EXPECT_EQ(_engine->scenes().activeScene()->name(), "Level_01");
  EXPECT_EQ(Data()->GetData().Level, app::EScene::Level_02) << "the record stays";
}

// The splash goes on to the saved level; a record that names no playable scene plays Level_01.
TEST_F(HudTest, SplashLoadsTheSavedLevel) {
  std::string absent;  // a level whose scene is not (yet) among the assets
  // Counts down from Level_07 and overwrites the result each time, so the lowest missing level
  // wins: with 5 and 7 missing, 5 is kept. Level_01 is left out because it is the fallback the
  // test relies on.
  for (int v = static_cast<int>(app::EScene::Level_07); v > static_cast<int>(app::EScene::Level_01); --v)
    if (!std::filesystem::exists(std::filesystem::path(BULWARK_TEST_ASSETS) / "scenes" /
                                 (std::string(app::SceneName(static_cast<app::EScene>(v))) + ".json")))
      absent = std::to_string(v);
  struct Row {
    const char* name;
    std::string record;  // empty: none
    const char* scene;
    const char* coins;
  };
  // The second row fixes the numbering, 4 for Level_02. The third is cut off in the middle of a
  // key, so nothing of it can be used and both level and coins are those of a first start.
  std::vector<Row> rows = {{"first start", "", "Level_01", "300"},
                           {"saved Level_02", R"({"Level":4,"Money":1234})", "Level_02", "1234"},
                           {"broken file", R"({"Level":4,"Mon)", "Level_01", "300"}};
  // Added only when some level lacks its scene. The record itself is readable here, so its 5 coins
  // are kept although the level falls back.
  if (!absent.empty()) rows.push_back({"level without a scene", "{\"Level\":" + absent + ",\"Money\":5}", "Level_01", "5"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MakeEngine();
    // The record has to be on disk before the splash loads, as that is when the saved level is
    // chosen.
    if (!r.record.empty()) WriteRecord(r.record);
    _engine->scenes().loadScene("SplashScene");
    ASSERT_TRUE(FinishChange());
    Rebind();
    ASSERT_NE(context, nullptr);
    Frames(1);
    EXPECT_EQ(_engine->scenes().activeScene()->name(), r.scene);
    // Position 5 of the scene name is the underscore, so Level_02 becomes the label Level 02.
    EXPECT_EQ(Hud()->_levelN->text(), std::string(r.scene).replace(5, 1, " "));
    EXPECT_EQ(Hud()->_currency->text(), r.coins);
    EXPECT_EQ(Stage(), EGameStage::Play);
  }
}

}  // namespace
}  // namespace screens_test
