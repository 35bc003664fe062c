/*
 * Checks how ServicesSettings::Load lays a second JSON file over a first, member by member, and
 * what stays in place when a file or a value cannot be used. The first two tests write their files
 * into a temporary folder and start capturing the log before they load, so that each refusal can
 * be matched to its file and member. The last test loads the shipped file with an empty override
 * path.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "persistence/support.hpp"
#include "services/services_settings.hpp"

namespace {

using services::ServicesSettings;

TEST(ServicesSettings, AppFolderFileOverridesMemberByMemberAndBadTypesKeepTheEarlierValue) {
  test_support::TempDir dir;
  test_support::WriteFile(dir / "defaults.json",
                          R"({"geoLocationUrl": "https://geo.test/json.gp", "totalTimeoutSeconds": 9,
                              "urlOpener": "my-opener", "productAnalyticsKey": 42})");
  // The text for totalTimeoutSeconds leaves the 9 read from the first file. The refused -5 has no
  // earlier file value behind it, so the built-in 1 << 20, or 1048576, stays.
  test_support::WriteFile(dir / "services.json",
                          R"({"productAnalyticsKey": "deployer-key", "totalTimeoutSeconds": "soon",
                              "maxResponseBytes": -5, "ipEchoUrl": "https://ip.test/"})");
  engine::LogCapture logs;
  auto s = ServicesSettings::Load(dir / "defaults.json", dir / "services.json");
  EXPECT_EQ(s.geoLocationUrl, "https://geo.test/json.gp");  // kept from the defaults
  EXPECT_EQ(s.ipEchoUrl, "https://ip.test/");                // from the override
  EXPECT_EQ(s.productAnalyticsKey, "deployer-key");
  EXPECT_EQ(s.totalTimeoutSeconds, 9);       // the override's text is refused
  EXPECT_EQ(s.maxResponseBytes, 1 << 20);    // negative refused
  EXPECT_EQ(s.connectTimeoutSeconds, 5);     // default
  EXPECT_EQ(s.urlOpener, "my-opener");
  EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "defaults.json: member \"productAnalyticsKey\""));
  EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "services.json: member \"totalTimeoutSeconds\""));
  EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "services.json: member \"maxResponseBytes\""));
  // An error may name a member but must not repeat the key's value, so every captured line is
  // searched.
  for (auto& line : logs.lines()) EXPECT_EQ(line.text.find("deployer-key"), std::string::npos);
}

TEST(ServicesSettings, DamagedOrMissingFilesChangeNothing) {
  test_support::TempDir dir;
  // The text stops after the colon, so it cannot be parsed; the other path was never written.
  test_support::WriteFile(dir / "services.json", "{\"ipEchoUrl\": ");
  engine::LogCapture logs;
  auto s = ServicesSettings::Load(dir / "absent.json", dir / "services.json");
  EXPECT_EQ(s.ipEchoUrl, "");
  EXPECT_EQ(s.urlOpener, "xdg-open");
  EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "[ServicesSettings]"));
}

TEST(ServicesSettings, ShippedDefaultsHoldNoKeys) {
  auto s = ServicesSettings::Load(std::filesystem::path(BULWARK_TEST_ASSETS) / "config" / "services.json", {});
  EXPECT_TRUE(s.productAnalyticsKey.empty());
  EXPECT_TRUE(s.gameAnalyticsKey.empty());
  EXPECT_TRUE(s.gameAnalyticsSecret.empty());
  EXPECT_TRUE(s.geoLocationUrl.empty());
  EXPECT_EQ(s.connectTimeoutSeconds, 5);
  EXPECT_EQ(s.totalTimeoutSeconds, 15);
  EXPECT_EQ(s.maxResponseBytes, 1 << 20);
}

}  // namespace
