// The bot's run without a level to play, and its report line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/autoplay/autoplay_run.hpp"
#include "app/autoplay/bot_skill.hpp"
#include "app/autoplay/saved_money.hpp"
#include "engine/core/app.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace {

using namespace app::autoplay;

// No level is ever started, so no result can arrive and only the stall limit ends the run.
TEST(AutoplayRunTest, NoResultWithinTheLimitEndsTheRunUnfinishedWithTheReportSoFar) {
  engine::log::setEcho(false);
  engine::EngineConfig cfg;
  cfg.seed = 1;
  engine::Engine eng(cfg);
  AutoplaySettings settings;
  settings.levels = 1;
  settings.stallFrames = 30;
  AutoplayRun run = RunAutoplay(eng, settings);
  EXPECT_FALSE(run.finished);
  EXPECT_TRUE(run.report.levels.empty());
  EXPECT_EQ(run.report.frames, 31);  // one past the limit
  // The engine is new, so its own frame count must equal the reported one: the run advances it
  // once per frame it counts.
  EXPECT_EQ(engine::Time::frameCount(), 31);
  EXPECT_NE(run.whereabouts.find("scene ''"), std::string::npos) << run.whereabouts;
  // With no results the levels key is still written, as an empty array.
  EXPECT_EQ(run.report.ToJson(), "{\"frames\": 31, \"levels\": []}");
  engine::log::setEcho(true);
}

TEST(AutoplayReportTest, OneLineWithAnEntryPerResultOddNamesEscapedAndTheAssistNamed) {
  AutoplayReport r;
  r.frames = 1200;
  // The fields are filled by position: scene, won, parries, perfect parries, hits taken, money,
  // assist.
  r.levels.push_back({"Level_01", true, 4, 3, 0, 750, true});
  // The quote and the line break in this name must come out escaped, or the JSON would be invalid
  // and span two lines.
  r.levels.push_back({"Le\"vel\n", false, 0, 0, 3, 750, false});
  EXPECT_EQ(r.ToJson(),
            "{\"frames\": 1200, \"levels\": [{\"scene\": \"Level_01\", \"result\": \"won\", \"parries\": 4, "
            "\"perfect_parries\": 3, \"hits_taken\": 0, \"money\": 750, \"assist\": true}, {\"scene\": "
            "\"Le\\\"vel\\n\", \"result\": \"lost\", \"parries\": 0, \"perfect_parries\": 0, \"hits_taken\": 3, "
            "\"money\": 750, \"assist\": false}]}");
  EXPECT_EQ(r.ToJson().find('\n'), std::string::npos);
  const std::string text = r.ToText();
  EXPECT_NE(text.find("Level_01 won: 4 parries (3 perfect), 0 hits taken, money 750, with the assist\n"), std::string::npos)
      << text;
  // First and last position being equal means the phrase occurs once; the check above has already
  // shown that it is present.
  EXPECT_EQ(text.find("with the assist"), text.rfind("with the assist")) << "only the level played with it";
}

TEST(SavedMoneyTest, TheRecordOnDiskIsReadAndABrokenOneIsLeftWhereItIs) {
  engine::log::setEcho(false);
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("bulwark_saved_money_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  {
    // The engine lives in this inner block so that it is gone before its folder is removed.
    engine::EngineConfig cfg;
    cfg.appFolder = folder;
    engine::Engine eng(cfg);
    const auto path =
        orb_utils::dao::detail::FlatFilePath(engine::Application::persistentDataPath(), "commonPlayerData");
    // An ofstream creates the file but not its folders.
    std::filesystem::create_directories(path.parent_path());
    EXPECT_EQ(ReadSavedMoney(), 300) << "no record: a new one's";
    struct Case {
      const char* text;
      int64_t money;
    };
    // A whole record gives its own 812; one cut off in the middle of a key and an empty file both
    // fall back to the 300 of a new record.
    const Case cases[] = {{R"({"Level":4,"Money":812})", 812}, {R"({"Level":4,"Mon)", 300}, {"", 300}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the next line reads it.
      std::ofstream(path, std::ios::trunc) << c.text;
      EXPECT_EQ(ReadSavedMoney(), c.money);
      EXPECT_TRUE(std::filesystem::exists(path)) << "never moved aside";
    }
  }
  std::filesystem::remove_all(folder);
  engine::log::setEcho(true);
}

TEST(BotSkillTest, NamesAndLeads) {
  struct Case {
    const char* name;
    std::optional<BotSkill> skill;
    std::optional<double> lead;
  };
  // Names match by exact case, so "Perfect" is no skill. Idle is a skill without a lead, which is
  // why the two columns are optional separately.
  const Case cases[] = {{"perfect", BotSkill::Perfect, 0.35}, {"good", BotSkill::Good, 1.0},
                        {"late", BotSkill::Late, -0.25},      {"idle", BotSkill::Idle, std::nullopt},
                        {"Perfect", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseBotSkill(c.name), c.skill);
    // An unknown name has no skill to dereference in the checks below.
    if (!c.skill) continue;
    EXPECT_STREQ(BotSkillName(*c.skill), c.name);
    EXPECT_EQ(PressLead(*c.skill), c.lead);
  }
  // The leads must stay on their own sides of 0.7: 0.35 below it and 1.0 above. Retuning either
  // across that bound would change which parry the skill produces.
  EXPECT_LT(*PressLead(BotSkill::Perfect), 0.7) << "inside the perfect parry";
  EXPECT_GT(*PressLead(BotSkill::Good), 0.7) << "outside it";
}

}  // namespace
