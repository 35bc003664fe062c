// Web requesters, geolocation and the connection check against a real loopback server.
#include <gtest/gtest.h>

#include <limits>

#include "engine/prefs/key_value_store.hpp"
#include "orb_utils/geo_location/geo_location_service.hpp"
#include "orb_utils/web/network_connection_checker.hpp"
#include "orb_utils/web/web_requester.hpp"
#include "persistence/preferences/in_memory_preference_store.hpp"
#include "persistence/preferences/persistent_preference_store.hpp"
#include "support/loopback_server.hpp"
#include "support/net_test.hpp"

namespace {

using orb_utils::geo_location::LocationVo;
using orb_utils::geo_location::impl::GeoLocationService;
using orb_utils::web::NetworkConnectionChecker;
using orb_utils::web::WebRequester;
using orb_utils::web::WebResponse;

using Store = orb_utils::preferences::InMemoryPreferenceStore;

// Time stands still unless a test changes now, which makes cache ages exact to the second. Both
// readings are the same instant with a zero offset.
struct FixedClock : orb_utils::date_time::IDateTimeService {
  std::int64_t now = 1'700'000'000;
  orb_utils::date_time::DateTimeOffset UtcNow() override {
    return {std::chrono::system_clock::time_point(std::chrono::seconds(now)), std::chrono::seconds(0)};
  }
  orb_utils::date_time::DateTimeOffset Now() override { return UtcNow(); }
};

class WebTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    settings_.totalTimeoutSeconds = 0.25;  // how long /slow holds a case up
    apply();
  }
  test_support::LoopbackServer server_;
  test_support::LoopbackServer tls_{true};
};

// Every fault takes the failure path of each consumer; the text requester hands back what came.
TEST_F(WebTest, FaultTableAgainstRequestersGeolocationAndTheConnectionCheck) {
  // Each row sends one path through four consumers. Only the JSON and text results vary by row;
  // geolocation and the connection check must fail on all of them, even on a readable page such as
  // /html or an empty object.
  struct Case {
    const char* path;
    bool tls;
    bool jsonSuccess;   // success of the JSON requester (an empty body decodes to nothing)
    bool textSuccess;
    const char* text;   // the text requester's value on success
  } cases[] = {
      {"/slow", false, false, false, ""},         {"/500", false, false, false, ""},
      {"/garbage", false, false, true, "{\"a\": [1, 2"}, {"/array", false, false, true, "[]"},
      {"/empty", false, true, true, ""},          {"/204", false, true, true, ""},
      {"/big", false, false, false, ""},          {"/bigchunked", false, false, false, ""},
      {"/loop", false, false, false, ""},         {"/file", false, false, false, ""},
      {"/cut", false, false, false, ""},          {"/emptyobject", false, true, true, "{}"},
      {"/html", false, false, true, "<html><body>Sign in to the network</body></html>"},
      {"/ip", true, false, false, ""},  // a certificate nobody trusts
  };
  constexpr size_t n = std::size(cases);
  // A timestamp of 1 is far older than the one hour interval under the fixed clock, so each
  // service has to go to the network. The same text must still be stored after the failure.
  const std::string stale = R"({"TimestampSec":1})";
  auto jsonRequester = std::make_shared<WebRequester<LocationVo>>();
  auto textRequester = std::make_shared<WebRequester<std::string>>();
  std::vector<std::optional<WebResponse<LocationVo>>> json(n);
  std::vector<std::optional<WebResponse<std::string>>> text(n);
  std::vector<int> geoCalls(n), checkOk(n), checkFail(n);
  // Stores and services are kept until the end of the test, since destroying a service in the loop
  // could drop its outstanding request.
  std::vector<std::shared_ptr<Store>> stores;
  std::vector<std::shared_ptr<GeoLocationService>> geos;
  engine::LogCapture logs;
  // A failed lookup doesn't call the location callback, so its log line is the only sign that it
  // has finished. Searching backwards from position 0 matches the text only at the start of the
  // line.
  auto geoErrors = [&] {
    size_t count = 0;
    for (auto& l : logs.lines()) count += l.text.rfind("[GeoLocationService] Retrieve location: ", 0) == 0;
    return count;
  };
  // One case at a time: the test server's listen queue is short.
  for (size_t i = 0; i < n; ++i) {
    std::string url = (cases[i].tls ? tls_ : server_).url(cases[i].path);
    settings_.geoLocationUrl = url;
    settings_.ipEchoUrl = url;
    settings_.totalTimeoutSeconds = cases[i].tls ? 5.0 : 0.25;  // a handshake under load needs time
    apply();
    // The index is captured by value because the callback runs later, during pump. The result
    // vectors were sized beforehand, so the slots stay in place.
    jsonRequester->Get(url, [&, i](WebResponse<LocationVo> r) { json[i] = r; });
    textRequester->GetText(url, [&, i](WebResponse<std::string> r) { text[i] = r; });
    stores.push_back(std::make_shared<Store>());
    stores.back()->SetValue<std::string>("GeoLoc", stale);
    geos.push_back(std::make_shared<GeoLocationService>(stores.back(), std::make_shared<WebRequester<LocationVo>>(),
                                                        std::make_shared<FixedClock>(), 1));
    geos.back()->RetrieveLocation([&, i](LocationVo) { ++geoCalls[i]; });
    NetworkConnectionChecker::Check([&, i] { ++checkOk[i]; }, [&, i] { ++checkFail[i]; });
    // Waits for all four consumers before the next case starts. Errors add up over the cases, so
    // after case i exactly i + 1 of them are expected.
    ASSERT_TRUE(pump([&] { return json[i] && text[i] && checkOk[i] + checkFail[i] > 0 && geoErrors() == i + 1; }))
        << cases[i].path;
  }
  server_.releaseHangs();
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_EQ(json[i]->IsSuccess(), cases[i].jsonSuccess) << json[i]->Error.value_or("");
    if (!json[i]->IsSuccess()) {
      EXPECT_FALSE(json[i]->Error->empty());
    }
    EXPECT_EQ(text[i]->IsSuccess(), cases[i].textSuccess) << text[i]->Error.value_or("");
    if (cases[i].textSuccess) {
      // The fallback text separates a missing value from an empty one, which is the right answer
      // for /empty and /204.
      EXPECT_EQ(text[i]->Value.value_or("<none>"), cases[i].text);
    } else {
      EXPECT_FALSE(text[i]->Value.has_value());
    }
    EXPECT_EQ(geoCalls[i], 0);
    EXPECT_EQ(checkOk[i], 0);
    EXPECT_EQ(checkFail[i], 1);
    EXPECT_EQ(stores[i]->GetValue<std::string>("GeoLoc"), stale);
  }
  // These indexes are positions in the table: 1 is /500, 2 /garbage, 4 /empty, 6 /big, 8 /loop, 10
  // /cut and 13 /ip. Inserting or moving a row means renumbering them.
  EXPECT_EQ(text[1]->Error, "HTTP 500");
  EXPECT_EQ(text[1]->ResponseCode, 500);
  EXPECT_NE(json[2]->Error->find("body does not decode"), std::string::npos);
  EXPECT_NE(text[6]->Error->find("larger than"), std::string::npos);
  // An empty body counts as success for the JSON requester but carries no value, so callers must
  // check both.
  EXPECT_FALSE(json[4]->Value.has_value());
  EXPECT_NE(text[8]->Error->find("edirect"), std::string::npos) << *text[8]->Error;
  EXPECT_NE(text[13]->Error->find("certificate"), std::string::npos) << *text[13]->Error;
  EXPECT_NE(text[10]->Error->find("remaining"), std::string::npos) << *text[10]->Error;
}

TEST_F(WebTest, HealthyAnswersAndUnconfiguredEndpoints) {
  int ok = 0, fail = 0;
  settings_.ipEchoUrl = server_.url("/ip");
  apply();
  NetworkConnectionChecker::Check([&] { ++ok; }, [&] { ++fail; });
  NetworkConnectionChecker::Check(nullptr, nullptr);  // missing callbacks are skipped
  ASSERT_TRUE(pump([&] { return ok + fail == 1; }));
  EXPECT_EQ(ok, 1);
  // Without an address the check still reports failure, but through a later poll, so callers
  // needn't handle a callback that arrives before Check has returned.
  settings_.ipEchoUrl = "";
  apply();
  NetworkConnectionChecker::Check([&] { ++ok; }, [&] { ++fail; });
  EXPECT_EQ(fail, 0);  // never inside the call
  ASSERT_TRUE(pump([&] { return fail == 1; }));

  engine::LogCapture logs;
  auto store = std::make_shared<Store>();
  GeoLocationService geo(store, std::make_shared<WebRequester<LocationVo>>(), std::make_shared<FixedClock>(), 1);
  geo.RetrieveLocation([&](LocationVo) { ++ok; });
  ASSERT_TRUE(pump([&] { return logs.contains(engine::LogLevel::Error, "[GeoLocationService] Retrieve location: "); }));
  // The store was empty before, and a failed lookup must not leave an entry behind.
  EXPECT_FALSE(store->HasKey("GeoLoc"));
}

TEST_F(WebTest, ADestroyedRequesterNeverCallsBack) {
  int calls = 0;
  auto requester = std::make_unique<WebRequester<std::string>>();
  requester->GetText(server_.url("/slow"), [&](WebResponse<std::string>) { ++calls; });
  // Two frames give the request a chance to get under way, so the reset hits an active request.
  // The server is then released and 100 ms pass, in which a late answer would reach the callback
  // if it were still attached.
  frames(2);
  requester.reset();
  server_.releaseHangs();
  pumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(calls, 0);
}

TEST_F(WebTest, DestroyingTheRequesterInsideItsCallbackSilencesItsOtherRequests) {
  std::vector<int> calls;
  auto requester = std::make_unique<WebRequester<std::string>>();
  // Both fail at once (no URL) and are delivered by the same poll.
  requester->GetText("", [&](WebResponse<std::string>) {
    calls.push_back(1);
    // The requester is destroyed while it is still delivering. The delivery has to notice this
    // before it goes on to the second result, which is already waiting.
    requester.reset();
  });
  requester->GetText("", [&](WebResponse<std::string>) { calls.push_back(2); });
  frames(3);
  EXPECT_EQ(calls, std::vector<int>{1});
}

// Counts requests and never answers them, so on a cache miss the location callback stays uncalled
// and the two counters tell hit from miss.
struct CountingRequester : orb_utils::web::IWebRequester<LocationVo> {
  int gets = 0;
  void Get(const std::string&, std::function<void(WebResponse<LocationVo>)>) override { ++gets; }
  void GetText(const std::string&, std::function<void(WebResponse<std::string>)>) override {}
};

TEST(GeoLocationCache, FreshWithinTheIntervalExpiredPastItOrFromTheFuture) {
  constexpr std::int64_t kNow = 1'700'000'000;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // With an interval of 2 hours, an age of 7200 seconds is still fresh and 7201 is expired. A
  // future timestamp is not accepted as fresh, and text that can't be decoded counts as a miss.
  // The largest interval would overflow when converted to seconds, so it must saturate.
  struct Case {
    const char* name;
    std::string stored;
    std::int64_t hours;
    bool cached;
  } cases[] = {
      {"exactly the interval", R"({"TimestampSec":)" + std::to_string(kNow - 2 * 3600) + "}", 2, true},
      {"one second more", R"({"TimestampSec":)" + std::to_string(kNow - 2 * 3600 - 1) + "}", 2, false},
      {"from the future", R"({"TimestampSec":)" + std::to_string(kNow + 10) + "}", 2, false},
      {"huge interval saturates", R"({"TimestampSec":0})", kMax, true},
      {"zero interval, this second", R"({"TimestampSec":)" + std::to_string(kNow) + "}", 0, true},
      {"unreadable", "{\"TimestampSec\": ", 2, false},
      {"wrong member type", R"({"TimestampSec":"yesterday"})", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture logs;
    auto store = std::make_shared<Store>();
    store->SetValue<std::string>("GeoLoc", c.stored);
    auto requester = std::make_shared<CountingRequester>();
    auto clock = std::make_shared<FixedClock>();
    clock->now = kNow;
    GeoLocationService geo(store, requester, clock, c.hours);
    int calls = 0;
    geo.RetrieveLocation([&](LocationVo) { ++calls; });
    // No frames are pumped here, so a cached location has to be delivered before RetrieveLocation
    // returns.
    EXPECT_EQ(calls, c.cached ? 1 : 0);
    EXPECT_EQ(requester->gets, c.cached ? 0 : 1);
    EXPECT_EQ(store->GetValue<std::string>("GeoLoc"), c.stored);
  }
}

TEST_F(WebTest, ARetrievedLocationIsStampedAndStoredInTheSqliteFile) {
  settings_.geoLocationUrl = server_.url("/geo");
  apply();
  auto file = dir_ / "prefs.sqlite";
  auto clock = std::make_shared<FixedClock>();
  // Declared outside the block so that the result survives it. The block destroys the service and
  // its store before the file is reopened, so the later read comes from the file and not from the
  // first store's memory.
  std::optional<LocationVo> got;
  {
    auto store = std::make_shared<orb_utils::preferences::PersistentPreferenceStore>(
        std::make_shared<engine::prefs::KeyValueStore>(file));
    GeoLocationService geo(store, std::make_shared<WebRequester<LocationVo>>(), clock, 1);
    geo.RetrieveLocation([&](LocationVo l) { got = l; });
    ASSERT_TRUE(pump([&] { return got.has_value(); }));
  }
  EXPECT_EQ(got->City, "Zürich");
  EXPECT_EQ(got->Status, 200);
  EXPECT_EQ(got->Latitude, "47.3769");
  EXPECT_FALSE(got->DmaCode.has_value());
  // The stamp comes from the injected clock, and it is what later decides whether the cached entry
  // is still fresh.
  EXPECT_EQ(got->TimestampSec, clock->now);
  orb_utils::preferences::PersistentPreferenceStore reopened(std::make_shared<engine::prefs::KeyValueStore>(file));
  // Decoding the stored text and comparing whole records covers every field that takes part in
  // equality, including the stamp and the non-ASCII city name.
  auto stored = orb_utils::json::RecordCodec<LocationVo>::Read(reopened.GetValue<std::string>("GeoLoc"));
  EXPECT_EQ(stored, *got);
}

TEST(LocationVo, EqualityHashAndText) {
  LocationVo a;
  a.Ip = "1.2.3.4";
  a.Status = 200;
  a.City = "Zürich";
  // This is 4294967297, one more than 32 bits can hold plus one, so a timestamp cut to 32 bits
  // would print as 1 in the text below.
  a.TimestampSec = 0x100000001;
  LocationVo b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.GetHashCode(), 502194761);  // FNV-1a texts, * 397 ^ field: stable across runs
  EXPECT_EQ(std::hash<LocationVo>{}(a), std::hash<LocationVo>{}(b));
  b.Timezone = "";
  EXPECT_NE(a, b);  // an empty text is not a missing one
  // A record with nothing set hashes to 0, so missing fields add nothing to the running value.
  EXPECT_EQ(LocationVo{}.GetHashCode(), 0);
  // Missing fields print as nothing after their label, while the unset InEu prints as 0. The whole
  // string is compared, so the order and the separators are fixed too.
  EXPECT_EQ(a.ToString(),
            "Ip: 1.2.3.4, Status: 200, City: Zürich, Region: , RegionCode: , RegionName: , AreaCode: , DmaCode: , "
            "CountryCode: , CountryName: , InEu: 0, ContinentCode: , ContinentName: , Latitude: , Longitude: , "
            "LocationAccuracyRadius: , Timezone: , TimestampSec: 4294967297");
  EXPECT_TRUE(LocationVo{}.IsEmpty());
  EXPECT_FALSE(a.IsEmpty());
}

}  // namespace
