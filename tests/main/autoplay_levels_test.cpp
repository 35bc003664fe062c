// The bot across level scenes in one run: a level scene loaded again (as Restart or Next do) is a new
// level with its own counts, and the run ends after the results asked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/autoplay/autoplay_bot.hpp"
#include "di/scene_context.hpp"
#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "main/game_types.hpp"

namespace {

void startLevel(engine::Engine& eng) {
  eng.scenes().loadScene("Level_01");
  di::SceneContext* game = di::SceneContext::find(app::autoplay::AutoplayBot::GAME_CONTEXT);
  ASSERT_NE(game, nullptr);
  game->run();
}

TEST(AutoplayLevels, ALevelSceneLoadedAgainIsANewLevelWithItsOwnCounts) {
  engine::log::setEcho(false);
  const auto data = std::filesystem::temp_directory_path() / ("bulwark_autoplay_levels_" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  {
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.seed = 2;
    cfg.appFolder = data;
    engine::Engine eng(cfg);
    bulwark::registerGameTypes();
    startLevel(eng);
    app::autoplay::AutoplaySettings settings;
    settings.levels = 2;
    app::autoplay::AutoplayBot bot(settings);
    ASSERT_TRUE(eng.runUntil([&] { return bot.Report().levels.size() == 1; }, 20000));
    eng.runFrames(5);  // the bot stays put after a result
    startLevel(eng);   // the scene again, as Restart would ask
    ASSERT_TRUE(eng.runUntil([&] { return bot.Done(); }, 20000)) << bot.Whereabouts();
    const auto report = bot.Report();
    ASSERT_EQ(report.levels.size(), 2u);
    for (const auto& level : report.levels) {
      SCOPED_TRACE(report.ToJson());
      EXPECT_EQ(level.scene, "Level_01");
      EXPECT_TRUE(level.won);
      EXPECT_EQ(level.parries, report.levels[0].parries) << "counts start afresh with each level";
      EXPECT_GT(level.perfectParries, 0);
      EXPECT_EQ(level.hitsTaken, 0);
    }
  }
  std::filesystem::remove_all(data);
  engine::log::setEcho(true);
}

}  // namespace
