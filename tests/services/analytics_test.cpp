/*
 * Sends events through the analytics service and follows them to two JSON line logs and on to a
 * local collecting server. Events are buffered during a frame and written at its end or when the
 * engine is destroyed; the uploader then posts batches from the log and keeps its position in a
 * cursor file. ProductAnalytics and GameAnalytics are process-wide, so the fixture shuts both down
 * after each test. Settings must be changed before start(), which applies them and then
 * initialises both. Uploads finish in the background, so tests pump until the server has what they
 * expect.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>

#include "app/analytics/analytics_service.hpp"
#include "app/analytics/product_analytics_installer.hpp"
#include "di/container.hpp"
#include "services/analytics/event_line.hpp"
#include "services/analytics/game_analytics.hpp"
#include "services/analytics/log_uploader.hpp"
#include "services/analytics/product_analytics.hpp"
#include "services/analytics/social_sdk.hpp"
#include "support/loopback_server.hpp"
#include "support/net_test.hpp"

namespace {

using nlohmann::json;
using services::analytics::GameAnalytics;
using services::analytics::ProductAnalytics;

// Lines that are not valid JSON are skipped, so sizes count intact events only. A log that does
// not exist yet gives an empty result, because the first getline fails.
std::vector<json> readLog(const std::filesystem::path& path) {
  std::vector<json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (json::accept(line)) out.push_back(json::parse(line));
  return out;
}

class AnalyticsTest : public NetTest {
 protected:
  // Both singletons outlive the test, so they are shut down before the base fixture takes its part
  // away, and the logging switch is put back for the next test.
  void TearDown() override {
    ProductAnalytics::Instance().Shutdown();
    GameAnalytics::Instance().Shutdown();
    ProductAnalytics::Instance().SetLogging(false);
    NetTest::TearDown();
  }
  void start(const std::string& key = "") {
    apply();
    ProductAnalytics::Instance().SetLogging(true);
    ProductAnalytics::Instance().Initialize(key);
    GameAnalytics::Instance().Initialize();
  }
  std::filesystem::path productLog() const { return dir_ / ProductAnalytics::kFileName; }
  std::filesystem::path gameLog() const { return dir_ / GameAnalytics::kFileName; }
  // A body is a JSON array of events. Collecting ids in a set makes a batch that arrives twice
  // count once, so the tests ask that each event arrives, not that it arrives exactly once.
  std::set<std::string> collectedIds() const {
    std::set<std::string> ids;
    for (auto& body : server_.collected())
      for (auto& e : json::parse(body)) ids.insert(e["id"].get<std::string>());
    return ids;
  }
  runtime::services::analytics::impl::AnalyticsService service_;
  test_support::LoopbackServer server_;
};

// Each event says whether its level is played with the assist: on at the level's start, or switched
// on since; switched off midway, the level was still played with it. The event names stay.
TEST_F(AnalyticsTest, EachEventSaysWhetherItsLevelIsPlayedWithTheAssist) {
  struct Assist : game::combat::IParryAssist {
    bool on = false;
    bool AssistOn() override { return on; }
  };
  struct Case {
    const char* name;
    bool atStart, atEnd;
    bool startSays, endSays;
  } cases[] = {{"on throughout", true, true, true, true},
               {"off throughout", false, false, false, false},
               {"switched off midway", true, false, true, true},
               {"switched on midway", false, true, false, true}};
  start();
  // The logs keep growing across the cases, so a case looks at the two lines after those already
  // seen.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto assist = std::make_shared<Assist>();
    runtime::services::analytics::impl::AnalyticsService service(assist);  // one per level
    assist->on = c.atStart;
    service.SendRequest("level_start");
    // Both requests fall in one frame and are written together at its end. The start event of
    // "switched on midway" must still say false, so the assist has to be read when the request is
    // made and not when the line is written.
    assist->on = c.atEnd;
    service.SendRequest("level_complete");
    frames(1);
    auto product = readLog(productLog());
    auto game = readLog(gameLog());
    ASSERT_EQ(product.size(), seen + 2);
    ASSERT_EQ(game.size(), seen + 2);
    const bool says[] = {c.startSays, c.endSays};
    const char* names[] = {"level_start", "level_complete"};
    for (size_t i = 0; i < 2; ++i) {
      const json& p = product[seen + i];
      const json& g = game[seen + i];
      EXPECT_EQ(p["event"], names[i]);
      EXPECT_EQ(p["properties"], json({{"assist", says[i]}})) << p.dump();
      EXPECT_EQ(g["level1"], names[i]);
      // The game log has no properties object: the assist shows as the text "assist" in level2,
      // and a missing level2 reads as empty here.
      EXPECT_EQ(g.value("level2", ""), says[i] ? "assist" : "") << g.dump();
    }
    seen += 2;
  }
}

TEST_F(AnalyticsTest, OneSendRequestWritesOneLineToEachLogAtTheEndOfTheFrame) {
  start();
  // Capturing starts after start(), so lines logged while initialising do not count towards the
  // single Info line expected below.
  engine::LogCapture logs;
  auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch()).count();
  service_.SendRequest("level_start");
  EXPECT_TRUE(readLog(productLog()).empty());  // buffered until the frame ends
  frames(1);
  auto product = readLog(productLog());
  auto game = readLog(gameLog());
  ASSERT_EQ(product.size(), 1u);
  ASSERT_EQ(game.size(), 1u);
  EXPECT_EQ(product[0]["event"], "level_start");
  EXPECT_EQ(game[0]["status"], "Complete");
  EXPECT_EQ(game[0]["level1"], "level_start");
  EXPECT_FALSE(game[0].contains("level2"));
  EXPECT_NE(product[0]["id"], game[0]["id"]);
  // A result of 0 from rfind with start position 0 means the id begins with the run id and a dash.
  EXPECT_EQ(product[0]["id"].get<std::string>().rfind(services::analytics::RunId() + "-", 0), 0u);
  EXPECT_GE(product[0]["ts"].get<int64_t>(), before - 50);  // the coarse clock lags by up to a tick
  EXPECT_LE(product[0]["ts"].get<int64_t>(), before + 60000);
  EXPECT_EQ(logs.count(engine::LogLevel::Info), 1u);
  EXPECT_TRUE(logs.contains(engine::LogLevel::Info, "[ProductAnalytics] Event: level_start"));
}

TEST_F(AnalyticsTest, EventsOfTheQuittingFrameReachTheLogAndOddNamesStayValidJson) {
  start();
  frames(1);
  service_.SendRequest("level_failed");
  // The raw newline is the important part: left unescaped it would split the event over two lines,
  // readLog would skip both halves, and the size check would fail.
  service_.SendRequest("quote \" back \\ new\nline \x01 é");
  engine_.reset();  // a normal quit: no further frame
  auto product = readLog(productLog());
  ASSERT_EQ(product.size(), 2u);
  EXPECT_EQ(product[1]["event"], "quote \" back \\ new\nline \x01 é");
  EXPECT_EQ(readLog(gameLog()).size(), 2u);
}

TEST_F(AnalyticsTest, TheInstallerTurnsLoggingOnAndUsesTheConfiguredKey) {
  settings_.productAnalyticsUploadUrl = server_.url("/collect");
  settings_.productAnalyticsKey = "settings-key";
  // This test does not call start(), so that switching logging on and initialising with the key
  // from the settings can only be the installer's work.
  apply();
  runtime::services::analytics::registerAnalyticsTypes();
  EXPECT_TRUE(di::InstallerRegistry::instance().has("ProductAnalyticsInstaller"));
  di::Container c;
  runtime::services::analytics::ProductAnalyticsInstaller installer;
  installer.install(c);
  EXPECT_TRUE(ProductAnalytics::Instance().Logging());
  ASSERT_TRUE(ProductAnalytics::Instance().Initialized());
  service_.SendRequest("level_complete");
  ASSERT_TRUE(pump([&] { return server_.collected().size() == 1; }));
  EXPECT_EQ(server_.collectHeaders("X-Api-Key"), std::vector<std::string>{"settings-key"});
}

TEST_F(AnalyticsTest, UploadSurvivesFaultsAndDamageThenDeliversEveryEvent) {
  // A log from an earlier run: one good line, a garbage line and a torn last line; its cursor is
  // past the end (the log was replaced).
  test_support::WriteFile(productLog(), "{\"id\":\"old-1\",\"ts\":1,\"event\":\"level_start\"}\n"
                                        "garbage\n"
                                        "{\"id\":\"torn");
  // The number is a byte position in the log. As it lies past the end it cannot be used, and the
  // upload must begin again from the start, or old-1 would not be delivered.
  test_support::WriteFile(dir_ / (std::string(ProductAnalytics::kFileName) + ".cursor"), "99999\n");
  settings_.productAnalyticsUploadUrl = server_.url("/collect");
  settings_.uploadBatchSize = 2;
  // The short timeout lets the "slow" answer fail quickly; the batch size of 2 spreads the events
  // over several posts.
  settings_.totalTimeoutSeconds = 0.3;
  server_.collectFaults({"500", "redirect", "cut", "slow", "big"});
  engine::LogCapture logs;
  start("key-1");
  std::set<std::string> expected = {"old-1"};
  for (int i = 0; i < 5; ++i) {
    service_.SendRequest("level_complete");
    frames(1);
  }
  for (auto& e : readLog(productLog())) expected.insert(e["id"].get<std::string>());
  // One old event and five new ones. The first new event must not be joined to the torn line, or
  // it would be unreadable and the count would be 5.
  EXPECT_EQ(expected.size(), 6u);
  ASSERT_TRUE(pump([&] { return collectedIds() == expected; }));
  // Five calls are used up by the listed faults, and six events in batches of at most 2 need three
  // more that succeed.
  EXPECT_GE(server_.collectCalls(), 5 + 3);
  EXPECT_TRUE(logs.contains(engine::LogLevel::Warning, "past the end"));
  EXPECT_TRUE(logs.contains(engine::LogLevel::Warning, "damaged log line"));
  // A redirect is not followed but reported as a failed upload with its own status, 302.
  for (const char* fault : {"Upload failed (HTTP 500)", "Upload failed (HTTP 302)", "timed out", "larger than"})
    EXPECT_TRUE(logs.contains(engine::LogLevel::Warning, fault)) << fault;
  // The key is sent as a header and must not turn up in any log text, error messages included.
  for (auto& line : logs.lines()) EXPECT_EQ(line.text.find("key-1"), std::string::npos) << line.text;
  for (auto& key : server_.collectHeaders("X-Api-Key")) EXPECT_EQ(key, "key-1");
  // Everything is sent: once the last answer is in, the persisted cursor is the log's end.
  auto cursorFile = dir_ / (std::string(ProductAnalytics::kFileName) + ".cursor");
  auto size = static_cast<long long>(std::filesystem::file_size(productLog()));
  EXPECT_TRUE(pump([&] { return std::stoll(test_support::ReadFile(cursorFile)) == size; }));
}

TEST_F(AnalyticsTest, FramesRunOnWhileAnUploadHangs) {
  settings_.gameAnalyticsUploadUrl = server_.url("/collect");
  settings_.gameAnalyticsKey = "g";
  // The limit is far longer than the measured loop, so the hanging request stays open throughout
  // and is not ended by a timeout.
  settings_.totalTimeoutSeconds = 10;
  server_.hangCollects(true);
  start();
  service_.SendRequest("level_start");
  frames(1);
  // Waits until the request has reached the server; without this the frames below might be timed
  // before the upload hangs.
  ASSERT_TRUE(pump([&] { return server_.collectCalls() == 1; }));
  auto worst = std::chrono::steady_clock::duration::zero();
  for (int i = 0; i < 30; ++i) {
    auto t = std::chrono::steady_clock::now();
    service_.SendRequest("level_failed");
    engine_->runFrame();
    worst = std::max(worst, std::chrono::steady_clock::now() - t);
  }
  EXPECT_LT(worst, std::chrono::milliseconds(100));
  // Logging goes on during the hang: one line from before it and 30 from the loop. After the
  // release all 31 must arrive, the held batch included.
  EXPECT_EQ(readLog(gameLog()).size(), 31u);
  server_.releaseHangs();
  ASSERT_TRUE(pump([&] { return collectedIds().size() == 31; }));
}

TEST_F(AnalyticsTest, ALogPastItsSizeRollsOnceEverythingIsSent) {
  settings_.gameAnalyticsUploadUrl = server_.url("/collect");
  settings_.gameAnalyticsKey = "g";
  settings_.logRollBytes = 300;
  start();
  // All six are written in one frame, so they land in the same log and together take it past the
  // roll size.
  for (int i = 0; i < 6; ++i) service_.SendRequest("level_complete");
  frames(1);
  ASSERT_TRUE(pump([&] { return std::filesystem::exists(gameLog().string() + ".old"); }));
  // The rolled file holds all six events, so the log was moved as a whole and not cut at the size
  // limit.
  EXPECT_EQ(readLog(gameLog().string() + ".old").size(), 6u);
  service_.SendRequest("level_start");
  // The seventh event goes into a new log, so the upload must read that one from its beginning and
  // not from the position reached in the old log.
  ASSERT_TRUE(pump([&] { return collectedIds().size() == 7; }));
  EXPECT_EQ(readLog(gameLog()).size(), 1u);
}

TEST(UploadUrl, OnlyHttpsOrPlainHttpToThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://collector.test/v1", true},  {"http://127.0.0.1:8080/c", true}, {"http://127.9.9.9/", true},
      {"http://localhost/c", true},         {"http://[::1]:80/c", true},       {"http://collector.test/c", false},
      {"http://127.0.0.1.evil.test/", false}, {"http://x@evil.test/", false},  {"ftp://127.0.0.1/", false},
      {"https://", false},
  };
  for (const auto& c : cases) EXPECT_EQ(services::analytics::UploadUrlAllowed(c.url), c.allowed) << c.url;
}

TEST(SocialSdk, InitialisesOnceAndOnlySaysSo) {
  // The initialised state is static, so it is cleared first; an earlier initialisation in the same
  // process would otherwise suppress the one line expected here.
  services::analytics::SocialSdk::ResetForTests();
  engine::LogCapture logs;
  services::analytics::SocialSdk::Initialize();
  services::analytics::SocialSdk::Initialize();
  EXPECT_TRUE(services::analytics::SocialSdk::IsInitialized());
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_TRUE(logs.contains("[SocialSdk]"));
}

}  // namespace
