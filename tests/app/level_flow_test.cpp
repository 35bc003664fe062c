// A level from its start to its end screens: the start in the first frame, the reward and the
// advance once per level, the loss screen, and the Next and Restart buttons.
#include <gtest/gtest.h>

#include "app/level_screens_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/camera_view.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/ui/graphic.hpp"
#include "game/level/start_end/level_end_system.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "game/screens/in_game_menu/in_game_menu.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "di/signal_bus.hpp"

namespace screens_test {
namespace {

using namespace runtime::game::ui::windows;
using simple_ui::EWindowLayer;
namespace SignalExtensions = simple_ui::signals::SignalExtensions;

class LevelFlowTest : public LevelScreensTest {
 protected:
  // Saves the record as well as changing it in memory, so RecordOnDisk shows both values at once.
  // Call it before Load. The record's level need not match the scene: the tests play
  // TestScreensFinish while the record names Level_06, and titles and the advance follow the
  // record.
  void SetLevel(app::EScene level, int32_t money) {
    auto data = Data();
    data->GetData().Level = level;
    data->GetData().Money = money;
    data->Save(data->GetData());
  }
  void PressStart() { Click(View<InGameButtonsView>()->StartToPlay); }
  // True once the stage is seen, false after limit frames. At 60 frames a second, 300 frames give
  // the level 5 seconds.
  bool RunToStage(EGameStage s, int limit) {
    return RunUntil([&] { return Stage() == s; }, limit);
  }
  // Resolved from the running level's context, so ask again after a scene change instead of
  // keeping the pointer.
  std::shared_ptr<di::SignalBus> Bus() { return Resolve<di::SignalBus>(); }
};

TEST_F(LevelFlowTest, TheLevelStartsInItsFirstFrameAndWaitsForTheStartButton) {
  Load("Level_01");
  EXPECT_EQ(Stage(), EGameStage::Play);
  // Comparing the whole list also fails on an extra window, not just on a missing one.
  EXPECT_EQ(Stack(), std::vector<std::string>{"GetType"});
  EXPECT_TRUE(View<InGameButtonsView>()->IsShow());
  EXPECT_EQ(analytics->sent, std::vector<std::string>{"level_start"});
  ecs::views::PlayerView* knight = KnightView();
  ASSERT_NE(knight, nullptr);
  auto cameras = world->filter<entities::Inc<CameraComponent, LinkComponent>>();
  ASSERT_EQ(cameras.count(), 1u);
  // Hanging under the knight's pivot is what makes the camera follow the knight.
  EXPECT_EQ(cameras.get<LinkComponent>(0).View->Transform().parent(), knight->CameraPivot());
  const engine::Vec3 start{0.f, 0.f, -42.f};
  // Drops the height, so the distances below measure movement over the ground alone.
  auto flat = [](engine::Vec3 p) { return engine::Vec3(p.x, 0.f, p.z); };
  EXPECT_LT(engine::math::distance(flat(knight->Transform().position()), start), 0.05f);
  EXPECT_EQ(KnightHp(), 3);
  auto enemies = world->filter<entities::Inc<NpcComponent, HpComponent, LinkComponent>>();
  // Asserted before the loop, which would pass without checking anything if no enemy were found.
  ASSERT_EQ(enemies.count(), 4u);
  for (size_t i = 0; i < enemies.count(); ++i) {
    auto* npc = enemies.get<LinkComponent>(i).Get<ecs::views::NpcView>();
    EXPECT_EQ(enemies.get<HpComponent>(i).Value, npc->GetStartHp()) << "set before its trigger wakes it";
  }
  EXPECT_EQ(View<InGameButtonsView>()->LastHp(), 3);
  EXPECT_FALSE(View<InGameButtonsView>()->UiBox->object().activeSelf());

  Frames(60);  // standing at the start until sent off
  EXPECT_LT(engine::math::distance(flat(knight->Transform().position()), start), 0.05f);
  First<LevelStateComponent>().get<EventLevelStartComponent>();  // a second start changes nothing
  Frames(1);
  EXPECT_EQ(analytics->count("level_start"), 1);
  PressStart();
  EXPECT_TRUE(View<InGameButtonsView>()->UiBox->object().activeSelf());
  EXPECT_FALSE(View<InGameButtonsView>()->StartToPlay->object().activeSelf());
  Frames(60);
  // One second of frames must carry the knight more than 1 unit, far beyond the 0.05 allowed while
  // waiting.
  EXPECT_GT(engine::math::distance(flat(knight->Transform().position()), start), 1.f);
  EXPECT_EQ(Errors(), 0u);
}

// One win: the level in the record, the level the record must hold afterwards, and whether the win
// closes the last level, which sends one more message.
struct CompleteCase {
  app::EScene level;
  app::EScene next;
  bool looped;
};

class LevelCompleteCases : public LevelFlowTest, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(LevelCompleteCases, PaysOnceAdvancesAndSavesBeforeTheAnimation) {
  const CompleteCase c = GetParam();
  Project();
  // A round starting sum makes the reward easy to read off: whatever stands above 1000 afterwards
  // was paid by this win.
  SetLevel(c.level, 1000);
  Load("TestScreensFinish");
  PressStart();
  ASSERT_TRUE(RunToStage(EGameStage::Complete, 300));
  // Taken as soon as the stage is seen, as the zero point for timing the money counter below.
  const int64_t opened = Frame();
  EXPECT_EQ(Top(), "LevelComplete") << "opened in the frame of the stage change";
  auto* view = View<LevelCompleteView>();
  const int32_t money = Data()->GetData().Money;
  // The reward is a random 300 to 599, so 1000 becomes 1300 to 1599. The checks below use the sum
  // actually paid.
  EXPECT_GE(money, 1300);
  EXPECT_LE(money, 1599);
  EXPECT_EQ(Data()->GetData().Level, c.next);
  // Compared as exact text, so member order and spacing count too. The level is stored as its enum
  // number.
  EXPECT_EQ(RecordOnDisk(), "{\"Level\":" + std::to_string(static_cast<int>(c.next)) + ",\"Money\":" +
                                std::to_string(money) + "}");
  // Index 5 is the underscore: "Level_06" is shown as "Level 06". The title names the level just
  // won, although the record already holds the next one.
  EXPECT_EQ(view->_levelN->text(), std::string(app::SceneName(c.level)).replace(5, 1, " "));
  // The counter still shows the old sum while the record holds the new one. With 1420 in the
  // record the view reads "1000" and "+420".
  EXPECT_EQ(view->Currency->text(), "1000");
  EXPECT_EQ(view->RewardValue->text(), "+" + std::to_string(money - 1000));
  std::vector<std::string> sent{"level_start", "level_complete"};
  if (c.looped) sent.push_back("last_level_complete");
  EXPECT_EQ(analytics->sent, sent);
  // a window over it and closed again, a refused back, a second stage change: nothing pays again
  SignalExtensions::OpenWindow<InGameMenuWindow>(*Bus(), EWindowLayer::Local);
  Frames(1);
  SignalExtensions::BackWindow(*Bus(), EWindowLayer::Local);
  Frames(1);
  EXPECT_EQ(Top(), "LevelComplete");
  // LevelComplete is on top again, so this back is aimed at it and must be refused. The forced
  // Lose follows before the same frame runs.
  SignalExtensions::BackWindow(*Bus(), EWindowLayer::Local);
  ecs::utils::EcsExtensions::SetStage(*world, EGameStage::Lose);
  Frames(1);
  EXPECT_EQ(Top(), "LevelComplete") << "back refused, no game over after the win";
  EXPECT_EQ(Data()->GetData().Money, money);
  EXPECT_EQ(analytics->sent, sent);
  // The limit of 400 frames is well above the 180 expected, so a somewhat slow counter still
  // arrives and fails on the time below, which reports how late it was.
  EXPECT_TRUE(RunUntil([&] { return view->Currency->text() == std::to_string(money); }, 400));
  // 3 seconds are 180 frames, and the tolerance of 0.05 allows 3 frames either way.
  EXPECT_NEAR(static_cast<double>(Frame() - opened) / 60.0, 3.0, 0.05) << "the counter lands at 3 s";
  EXPECT_EQ(Errors(), 0u);
}

// An ordinary step, the step into the last level, which must not count as looped, and the win of
// the last level, which leads back to the first.
INSTANTIATE_TEST_SUITE_P(Levels, LevelCompleteCases,
                         ::testing::Values(CompleteCase{app::EScene::Level_01, app::EScene::Level_02, false},
                                           CompleteCase{app::EScene::Level_06, app::EScene::Level_07, false},
                                           CompleteCase{app::EScene::Level_07, app::EScene::Level_01, true}));

TEST_F(LevelFlowTest, NextLoadsTheSavedLevelOnceWhateverTheTaps) {
  Project();
  SetLevel(app::EScene::Level_01, 300);
  Load("TestScreensFinish");
  PressStart();
  ASSERT_TRUE(RunToStage(EGameStage::Complete, 300));
  Frames(100);  // Next works mid-animation
  auto* next = View<LevelCompleteView>()->NextLevel;
  // Worked out once before the first tap, so the second tap hits the same point even if the first
  // has already set the loading going.
  const engine::Vec2 at = engine::ui::worldToScreen(next->transform().position());
  for (int i = 0; i < 2; ++i) {  // a double tap
    engine::Input::feedPointerDown(0, at);
    Frames(1);
    engine::Input::feedPointerUp(0, at);
    Frames(1);
  }
  // The refusal shows that a second request did reach the manager and was turned down there.
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "[SceneLoadingManager] Refused"));
  // The old context and world belong to the scene being left, so wait for the change to end and
  // rebind before reading the level.
  ASSERT_TRUE(FinishChange());
  Rebind();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(_engine->scenes().activeScene()->name(), "Level_02");
  Frames(1);
  EXPECT_EQ(Stage(), EGameStage::Play);
  EXPECT_EQ(View<InGameButtonsView>()->_levelN->text(), "Level 02");
  EXPECT_EQ(analytics->count("level_complete"), 1);
  // One start in TestScreensFinish and one in Level_02. The recorder belongs to the fixture, so
  // its list carries on across the scene change.
  EXPECT_EQ(analytics->count("level_start"), 2);
}

TEST_F(LevelFlowTest, LeavingMidAnimationKeepsTheOneReward) {
  Project();
  SetLevel(app::EScene::Level_03, 50);
  Load("TestScreensFinish");
  PressStart();
  ASSERT_TRUE(RunToStage(EGameStage::Complete, 300));
  // Half a second into the 3 second counter, so the shown sum is still on its way when the engine
  // goes.
  Frames(30);
  const std::string saved = RecordOnDisk();
  MakeEngine();  // the process ends mid-animation
  EXPECT_EQ(RecordOnDisk(), saved);
  EXPECT_EQ(Data()->GetData().Level, app::EScene::Level_04);
  // 50 plus the smallest reward of 300 gives 350, and 50 plus the largest of 599 gives 649.
  EXPECT_GE(Data()->GetData().Money, 350);
  EXPECT_LE(Data()->GetData().Money, 649);
}

TEST_F(LevelFlowTest, AThrowingSendNeitherLosesTheWinNorTheRecord) {
  Project();
  SetLevel(app::EScene::Level_02, 10);
  Load("TestScreensFinish");
  // Set after the first frame, so level_start has gone out normally and the win's message meets
  // the failure.
  analytics->throwing = true;
  PressStart();
  ASSERT_TRUE(RunToStage(EGameStage::Complete, 300));
  Frames(1);
  EXPECT_EQ(Data()->GetData().Level, app::EScene::Level_03);
  // Level_03 is stored as 5, so the advance from Level_02 reached the disk although the send
  // threw.
  EXPECT_NE(RecordOnDisk().find("\"Level\":5"), std::string::npos);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "\"level_complete\" failed"));
}

TEST_F(LevelFlowTest, SavedMoneyNearTheLimitSaturates) {
  Project();
  // Just 247 below the int32_t maximum. Even the smallest reward of 300 would overflow, so the
  // result is the same whatever the random reward.
  SetLevel(app::EScene::Level_01, 2147483400);
  Load("TestScreensFinish");
  PressStart();
  ASSERT_TRUE(RunToStage(EGameStage::Complete, 300));
  EXPECT_EQ(Data()->GetData().Money, 2147483647);
}

// A record whose level names no level (only memory can hold one: the file is checked on load)
// plays, shows and advances as Level_01, with a warning.
TEST_F(LevelFlowTest, ALevelOutsideTheLevelsCountsAsTheFirst) {
  Project();
  Data()->GetData().Level = app::EScene::LoadingScene;
  Load("TestScreensFinish");
  EXPECT_EQ(View<InGameButtonsView>()->_levelN->text(), "Level 01");
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "[InGameButtonsView] The saved level 2 is no level; playing Level_01"));
  PressStart();
  ASSERT_TRUE(RunToStage(EGameStage::Complete, 300));
  EXPECT_EQ(View<LevelCompleteView>()->_levelN->text(), "Level 01");
  // Counted as Level_01, the win leads to Level_02, which puts a real level back into the record.
  EXPECT_EQ(Data()->GetData().Level, app::EScene::Level_02);
  // The view and the controller each check the level themselves, so each logs its own warning.
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "[LevelCompleteController] The saved level 2 is no level"));
}

TEST_F(LevelFlowTest, LosingOpensGameOverInTheSameFrameAndRestartReloadsAfresh) {
  Project();
  SetLevel(app::EScene::Level_04, 777);
  // Kept to show at the end that a loss leaves the file exactly as it was.
  const std::string before = RecordOnDisk();
  Load("TestScreensDuel");
  // The duel is lost without a press on the start button. The limit is 3600 frames, one minute of
  // play.
  ASSERT_TRUE(RunToStage(EGameStage::Lose, 60 * 60));
  EXPECT_EQ(Top(), "GameOver");
  EXPECT_EQ(View<GameOverView>()->_levelN->text(), "Level 04");
  EXPECT_EQ(analytics->count("level_failed"), 1);
  // Covering GameOver and uncovering it shows it a second time, which must not send level_failed
  // again.
  SignalExtensions::OpenWindow<InGameMenuWindow>(*Bus(), EWindowLayer::Local);
  Frames(1);
  SignalExtensions::BackWindow(*Bus(), EWindowLayer::Local);
  Frames(90);
  EXPECT_EQ(Top(), "GameOver");
  EXPECT_EQ(analytics->count("level_failed"), 1) << "shown again, reported once";
  EXPECT_EQ(RecordOnDisk(), before);
  EXPECT_EQ(Data()->GetData().Money, 777);
  Click(View<GameOverView>()->Restart);
  ASSERT_TRUE(FinishChange());
  Rebind();
  Frames(1);
  // Restart reloads the scene that was running, not the Level_04 named in the record.
  EXPECT_EQ(_engine->scenes().activeScene()->name(), "TestScreensDuel");
  EXPECT_EQ(Stage(), EGameStage::Play);
  EXPECT_EQ(KnightHp(), 3);
  EXPECT_EQ(Stack(), std::vector<std::string>{"GetType"});
  EXPECT_EQ(analytics->count("level_start"), 2);
}

}  // namespace
}  // namespace screens_test
