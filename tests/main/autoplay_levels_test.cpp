// The bot across level scenes in one run: a level scene loaded again (as Restart or Next do) is a new
// level with its own counts and its own assist flag, and the run ends after the results asked for.
// The level's analytics events carry the same assist flag as its report entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/autoplay/autoplay_bot.hpp"
#include "di/engine_context.hpp"
#include "di/scene_context.hpp"
#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "main/game_types.hpp"
#include "persistence/preferences/ipreference_store.hpp"
#include "services/analytics/product_analytics.hpp"

namespace {

// The level with the player's assist choice stored before it starts.
void startLevel(engine::Engine& eng, bool assist) {
  eng.scenes().loadScene("Level_01");
  di::SceneContext* game = di::SceneContext::find(app::autoplay::AutoplayBot::GAME_CONTEXT);
  ASSERT_NE(game, nullptr);
  di::ProjectContext::ensure().container().resolve<orb_utils::preferences::IPreferenceStore>()->SetValue<bool>(
      "assist", assist);
  game->run();
}

// The "assist" property of each level event in the product log, in order.
std::vector<std::pair<std::string, bool>> levelEvents(const std::filesystem::path& log) {
  std::vector<std::pair<std::string, bool>> events;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object() || !e.contains("properties")) continue;
    events.emplace_back(e.value("event", ""), e["properties"].value("assist", false));
  }
  return events;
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
    startLevel(eng, true);
    app::autoplay::AutoplaySettings settings;
    settings.levels = 2;
    app::autoplay::AutoplayBot bot(settings);
    ASSERT_TRUE(eng.runUntil([&] { return bot.Report().levels.size() == 1; }, 20000));
    eng.runFrames(5);  // the bot stays put after a result
    startLevel(eng, false);  // the scene again, as Restart would ask, the assist switched off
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
    EXPECT_TRUE(report.levels[0].assist);
    EXPECT_FALSE(report.levels[1].assist);
    eng.runFrames(1);  // the logs are written at the end of a frame
    using Events = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(levelEvents(engine::Application::appFolder() / services::analytics::ProductAnalytics::kFileName),
              (Events{{"level_start", true}, {"level_complete", true}, {"level_start", false}, {"level_complete", false}}));
  }
  std::filesystem::remove_all(data);
  engine::log::setEcho(true);
}

}  // namespace
