/*
 * Checks the preference stores and the small services built on them: first-start record, app
 * version and countdown timer. One parameterised suite runs the same expectations against the
 * in-memory and the persistent store; separate tests pin where the two differ on missing keys and
 * mismatched types. The service tests pass in a store, and a settable clock or a version source
 * where needed, then read back both the service result and the stored value. The countdown tests
 * step an engine by hand, so elapsed seconds are a count of frames.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/key_value_store.hpp"
#include "persistence/preferences/app_version_service.hpp"
#include "persistence/preferences/first_start_service.hpp"
#include "persistence/preferences/in_memory_preference_store.hpp"
#include "persistence/preferences/interval_time_manager.hpp"
#include "persistence/preferences/persistent_preference_store.hpp"
#include "persistence/preferences/preference_keys.hpp"
#include "reactive/disposable.hpp"
#include "support.hpp"

using namespace orb_utils::preferences;
using orb_utils::app_version::AppVersionService;
using orb_utils::app_version::Version;
using orb_utils::first_start::FirstStartService;
using orb_utils::first_start::ParseInvariantGeneral;
using orb_utils::timers::IntervalTimeManager;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Both stores behind the interface: the persistent one over a real store file.
struct StoreFactory {
  const char* name;
  bool persistent;
};

// Runs each test body against one store through the IPreferenceStore interface. The persistent
// store is built on a reference to engine_, so store_ is declared after it and is destroyed first.
class PreferenceStoreTest : public ::testing::TestWithParam<StoreFactory> {
 protected:
  void SetUp() override {
    if (GetParam().persistent) {
      engine_ = std::make_unique<engine::prefs::KeyValueStore>(temp_ / "prefs.sqlite");
      store_ = std::make_unique<PersistentPreferenceStore>(*engine_);
    } else {
      store_ = std::make_unique<InMemoryPreferenceStore>();
    }
  }
  IPreferenceStore& store() { return *store_; }
  // Persistent store only: save, close and open the file again.
  void Reopen() {
    // The in-memory store has no file behind it, so its tests carry on with the same live object.
    if (!GetParam().persistent) return;
    store_->Save();
    // The preference store goes before the engine store it refers to, and both are gone before the
    // file is opened again. Values read afterwards must therefore come from disk.
    store_.reset();
    engine_.reset();
    engine_ = std::make_unique<engine::prefs::KeyValueStore>(temp_ / "prefs.sqlite");
    store_ = std::make_unique<PersistentPreferenceStore>(*engine_);
  }

  test_support::TempDir temp_;
  std::unique_ptr<engine::prefs::KeyValueStore> engine_;
  std::unique_ptr<IPreferenceStore> store_;
};

}  // namespace

TEST_P(PreferenceStoreTest, BooleanSwitchWithDefault) {
  auto key = Value(PreferenceKeys::MusicOn);
  EXPECT_EQ(key, "musicon");
  // Nothing is stored yet, so the default passed in comes back. The later reads pass the opposite
  // of the stored value as default, so a lost write would show.
  EXPECT_TRUE(store().GetValue(std::string(key), true));
  store().SetValue(key, false);
  Reopen();
  EXPECT_FALSE(store().GetValue(key, true));
  store().SetValue(key, true);
  Reopen();
  EXPECT_TRUE(store().GetValue(key, false));
}

TEST_P(PreferenceStoreTest, ValuesOfEachTypeRoundTrip) {
  store().SetValue<std::int32_t>("i", -7);
  store().SetValue("f", 0.25f);
  store().SetValue("t", "Berlin ' ; DROP TABLE prefs; --");
  store().SetValue("b", true);
  Reopen();
  EXPECT_EQ(store().GetValue<std::int32_t>("i"), -7);
  EXPECT_EQ(store().GetValue<float>("f"), 0.25f);
  EXPECT_EQ(store().GetValue<std::string>("t"), "Berlin ' ; DROP TABLE prefs; --");
  EXPECT_TRUE(store().GetValue<bool>("b"));
  EXPECT_TRUE(store().HasKey("i"));
  // Deleting one key must leave the others, and the deletion itself has to survive the reopening.
  store().DeleteKey("i");
  Reopen();
  EXPECT_FALSE(store().HasKey("i"));
  EXPECT_TRUE(store().HasKey("t"));
  store().DeleteAll();
  Reopen();
  EXPECT_FALSE(store().HasKey("t"));
  EXPECT_EQ(store().GetValue<std::int32_t>("i", 5), 5);
}

// The last argument names each instance after its store, so a failure reads as /InMemory or
// /Persistent instead of an index.
INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreTest,
                         ::testing::Values(StoreFactory{"InMemory", false}, StoreFactory{"Persistent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bool can be read from a key written as an integer. 1 reads as true but 2 reads as false, so
// the conversion is not a plain nonzero test.
TEST(PersistentPreferenceStore, IntegerTwoUnderABooleanKeyReadsFalse) {
  test_support::TempDir temp;
  engine::prefs::KeyValueStore engineStore(temp / "prefs.sqlite");
  PersistentPreferenceStore store(engineStore);
  store.SetValue<std::int32_t>("vibrationon", 2);
  EXPECT_FALSE(store.GetValue<bool>("vibrationon"));
  store.SetValue<std::int32_t>("vibrationon", 1);
  EXPECT_TRUE(store.GetValue<bool>("vibrationon"));
}

// The persistent store treats the two problems differently: a missing key read without a default
// raises, while a value of another type gives the caller's default and logs a warning.
TEST(PersistentPreferenceStore, MissingKeyRaisesAndOtherTypeGivesTheDefault) {
  test_support::TempDir temp;
  engine::prefs::KeyValueStore engineStore(temp / "prefs.sqlite");
  PersistentPreferenceStore store(engineStore);
  try {
    store.GetValue<std::int32_t>("GeoLoc");
    // FAIL() leaves the test at once, so a read that doesn't raise can't slip past the message
    // check.
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Keychest does not contain key GeoLoc");
  }
  engine::LogCapture log;
  store.SetValue("GeoLoc", "DE");
  EXPECT_EQ(store.GetValue<std::int32_t>("GeoLoc", 4), 4);
  EXPECT_EQ(store.GetValue<float>("GeoLoc", 1.5f), 1.5f);
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[KeyValueStore] Key 'GeoLoc' holds text"));
  // Values the engine store keeps but the preference types can't hold (written by another build).
  engineStore.setInt("big", 1LL << 40);
  engineStore.setFloat("huge", 1e300);
  // Drops the earlier type warnings so that the count of 2 covers just the two reads below.
  log.clear();
  EXPECT_EQ(store.GetValue<std::int32_t>("big", 7), 7);
  EXPECT_EQ(store.GetValue<float>("huge", 0.5f), 0.5f);
  EXPECT_EQ(log.count(engine::LogLevel::Warning), 2u);
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[PersistentPreferenceStore] Key 'big'"));
}

// The reverse of the persistent store: a missing key quietly gives the type's default (0 or empty
// text), while a value of another type raises, even when the caller passes a default.
TEST(InMemoryPreferenceStore, MissingGivesTypeDefaultAndOtherTypeRaises) {
  InMemoryPreferenceStore store;
  EXPECT_EQ(store.GetValue<std::int32_t>("x"), 0);
  EXPECT_EQ(store.GetValue<std::string>("x"), "");
  store.SetValue<std::int32_t>("x", 2);
  EXPECT_THROW(store.GetValue<bool>("x"), std::invalid_argument);
  EXPECT_THROW(store.GetValue<bool>("x", true), std::invalid_argument);
}

namespace {
// A clock the test sets by hand. Now() returns the same time value as UtcNow() but with a one-hour
// offset.
struct FakeClock final : orb_utils::date_time::IDateTimeService {
  orb_utils::date_time::DateTimeOffset now{sys_days{2024y / March / 5} + 14h + 7min + 9s, 0s};
  orb_utils::date_time::DateTimeOffset UtcNow() override { return now; }
  orb_utils::date_time::DateTimeOffset Now() override { return {now.time, 3600s}; }
};
}  // namespace

// The second service shares the store but not the first service's memory, so only the stored keys
// can tell it that the first launch is over.
TEST(FirstStartService, FirstLaunchRunsTheActionOnceAndRecordsTheTime) {
  InMemoryPreferenceStore store;
  FakeClock clock;
  int calls = 0;
  {
    FirstStartService service(store, clock);
    service.SaveFirstStart([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // The stored text is month first: 5 March 2024 becomes 03/05/2024, with a 24-hour time.
    EXPECT_EQ(store.GetValue<std::string>(FirstStartService::FirstStartTimeKey), "03/05/2024 14:07:09");
    EXPECT_EQ(service.GetFirstStartTimeUtc(), sys_days{2024y / March / 5} + 14h + 7min + 9s);
  }
  // Two days later the stored time must still be the first one; a rewrite would show as
  // 03/07/2024.
  clock.now.time += 48h;
  FirstStartService later(store, clock);
  later.SaveFirstStart([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(store.GetValue<bool>(FirstStartService::FirstStartKey));
  EXPECT_EQ(store.GetValue<std::string>(FirstStartService::FirstStartTimeKey), "03/05/2024 14:07:09");
}

TEST(FirstStartService, RecordedTimeIsReadAsUniversalTimeOrNone) {
  struct Case {
    const char* text;
    std::optional<sys_seconds> time;
  };
  // Accepted text is MM/dd/yyyy HH:mm:ss naming a real date and time. 02/29 passes in 2024, a leap
  // year, and fails in 2023; month 13, hour 24, the short AM/PM form and the ISO form all give
  // none.
  const Case cases[] = {
      {"03/05/2024 14:07:09", sys_days{2024y / March / 5} + 14h + 7min + 9s},
      {"12/31/1999 23:59:59", sys_days{1999y / December / 31} + 23h + 59min + 59s},
      {"02/29/2024 00:00:00", sys_days{2024y / February / 29}},
      {"02/29/2023 00:00:00", std::nullopt},
      {"13/01/2024 00:00:00", std::nullopt},
      {"03/05/2024 24:00:00", std::nullopt},
      {"3/5/2024 2:07:09 PM", std::nullopt},
      {"2024-03-05T14:07:09Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInvariantGeneral(c.text), c.time);
    InMemoryPreferenceStore store;
    FakeClock clock;
    store.SetValue(FirstStartService::FirstStartTimeKey, c.text);
    FirstStartService service(store, clock);
    engine::LogCapture log;
    EXPECT_EQ(service.GetFirstStartTimeUtc(), c.time);
    // The warning is expected exactly when the stored text can't be read.
    EXPECT_EQ(log.contains(engine::LogLevel::Warning, "[FirstStartService]"), !c.time.has_value());
  }
  InMemoryPreferenceStore empty;
  FakeClock clock;
  EXPECT_FALSE(FirstStartService(empty, clock).GetFirstStartTimeUtc());
}

TEST(Version, ParsesAndCompares) {
  struct Parse {
    const char* text;
    const char* result;  // nullptr: wrong format
  };
  const Parse parses[] = {{"1.2", "1.2.0"},   {"1.2.3.4", "1.2.3"}, {"7", "7.0.0"}, {"10.20.30", "10.20.30"},
                          {"1.x.3", nullptr}, {"", nullptr},        {"1..3", nullptr}, {"1.2.", nullptr},
                          {"a", nullptr},     {"1.2.99999999999", nullptr}};
  for (const auto& p : parses) {
    SCOPED_TRACE(p.text);
    if (p.result) {
      EXPECT_EQ(Version::FromString(p.text).ToString(), p.result);
    } else {
      try {
        Version::FromString(p.text);
        // ADD_FAILURE() records the failure without leaving the test, so the remaining texts are
        // still tried.
        ADD_FAILURE() << "parsed";
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "version " + std::string(p.text) + " has wrong format");
      }
    }
  }
  struct Compare {
    Version a, b;
    int order;
  };
  // The first differing part decides: 1.3.0 is greater than 1.2.9 although its last part is
  // smaller. CompareTo() must return exactly -1, 0 or 1, and the other comparisons must agree with
  // its sign.
  const Compare compares[] = {{{1, 2, 0}, {1, 2, 5}, -1}, {{2, 0, 0}, {1, 9, 9}, 1}, {{1, 2, 3}, {1, 2, 3}, 0},
                              {{1, 3, 0}, {1, 2, 9}, 1},  {{0, 0, 1}, {0, 0, 2}, -1}};
  for (const auto& c : compares) {
    EXPECT_EQ(c.a.CompareTo(c.b), c.order);
    EXPECT_EQ(c.a.IsEqual(c.b), c.order == 0);
    EXPECT_EQ(c.a.IsGreaterThan(c.b), c.order > 0);
    EXPECT_EQ(c.a.IsLessThan(c.b), c.order < 0);
    EXPECT_EQ(c.a.IsGreaterThanOrEqual(c.b), c.order >= 0);
  }
}

TEST(AppVersionService, RecordsTheVersionTextAndParsesIt) {
  InMemoryPreferenceStore store;
  AppVersionService service(store, [] { return std::string("2.4.1"); });
  service.Initialize();
  EXPECT_EQ(store.GetValue<std::string>(AppVersionService::AppVersionKey), "2.4.1");
  EXPECT_EQ(service.GetVersion(), (Version{2, 4, 1}));
  // Building the service with text that is no version doesn't raise; the error comes when
  // GetVersion() parses it.
  AppVersionService broken(store, [] { return std::string("beta"); });
  EXPECT_THROW(broken.GetVersion(), std::invalid_argument);
}

// The countdown runs on the reactive one-second interval of a headless engine at 1/4 s steps, so
// every tick is four frames.
class IntervalTimeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig cfg;
    cfg.fixedStep = true;
    cfg.step = 0.25;
    cfg.seed = 1;
    engine_ = std::make_unique<engine::Engine>(cfg);
  }
  // Runs after the test body has ended, so the timers and subscriptions local to the body are gone
  // before the engine.
  void TearDown() override { engine_.reset(); }
  // Takes seconds, fractions included: 1.5 gives 6 frames and 0.75 gives 3.
  void ticks(double n) { engine_->runFrames(static_cast<int>(n * 4)); }
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(IntervalTimeManagerTest, CountsDownOncePerSecondNeverBelowZero) {
  struct Case {
    milliseconds interval;
    std::vector<milliseconds> remain;
    int elapsedAtTick;
  };
  // 2500 ms counts 2500, 1500, 500 and then stops at 0 instead of reaching -500. Zero and negative
  // intervals both report a single 0 and elapse within the first tick.
  const Case cases[] = {
      {3s, {3s, 2s, 1s, 0s}, 4},
      {2500ms, {2500ms, 1500ms, 500ms, 0s}, 4},
      {0s, {0s}, 1},
      {-2s, {0s}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval.count());
    IntervalTimeManager timer;
    std::vector<milliseconds> remain;
    int tick = 0, elapsedAt = -1, elapsedCount = 0;
    // Declared after the timer and the variables the handlers capture, so it is destroyed before
    // them.
    rx::CompositeDisposable subscriptions;
    timer.RemainTimeUpdated().subscribe([&](milliseconds left) { remain.push_back(left); }).addTo(subscriptions);
    timer.Elapsed()
        .subscribe([&] {
          elapsedAt = tick;
          ++elapsedCount;
        })
        .addTo(subscriptions);
    timer.StartTimer(c.interval);
    // Eight seconds run past the latest expected end, so an Elapsed that repeated would raise the
    // count above 1. The handler reads tick by reference to note when it fired.
    for (tick = 1; tick <= 8; ++tick) ticks(1);
    EXPECT_EQ(remain, c.remain);
    EXPECT_EQ(elapsedAt, c.elapsedAtTick);
    EXPECT_EQ(elapsedCount, 1);
    EXPECT_FALSE(timer.Running());
  }
}

TEST_F(IntervalTimeManagerTest, NewTimerReplacesTheRunningOneAndTicksIgnoreTheTimeScale) {
  IntervalTimeManager timer;
  std::vector<milliseconds> remain;
  int elapsed = 0;
  rx::CompositeDisposable subscriptions;
  timer.RemainTimeUpdated().subscribe([&](milliseconds left) { remain.push_back(left); }).addTo(subscriptions);
  timer.Elapsed().subscribe([&] { ++elapsed; }).addTo(subscriptions);
  engine::Time::setTimeScale(0.f);  // a paused game still counts down
  timer.StartTimer(5s);
  // Six frames: 5 s and 4 s have been reported, and the countdown is half a second into its next
  // step.
  ticks(1.5);
  timer.StartTimer(1s);
  // If the old half second counted, 0.5 + 0.75 would already pass one second and 0 s would have
  // been reported here.
  ticks(0.75);  // the half second of the old countdown does not carry over
  EXPECT_EQ(remain, (std::vector<milliseconds>{5s, 4s, 1s}));
  ticks(0.25);
  ticks(1);
  EXPECT_EQ(remain, (std::vector<milliseconds>{5s, 4s, 1s, 0s}));
  EXPECT_EQ(elapsed, 1);
  // a handler that starts the next countdown from inside the stream
  auto again = timer.Elapsed().subscribe([&] {
    if (elapsed < 3) timer.StartTimer(0s);
  });
  timer.StartTimer(0s);
  ticks(4);
  again.dispose();
  EXPECT_EQ(elapsed, 3);
  EXPECT_FALSE(timer.Running());
  // The scale is set through a static call, not on this test's objects, so it is put back to 1 for
  // whatever runs next.
  engine::Time::setTimeScale(1.f);
}

// Save() is never called here; leaving the scope has to be enough to get the values into the file.
TEST(PersistentPreferenceStore, UnsavedValuesAreWrittenAtNormalShutdown) {
  test_support::TempDir temp;
  {
    auto engineStore = std::make_shared<engine::prefs::KeyValueStore>(temp / "prefs.sqlite");
    PersistentPreferenceStore store(engineStore);
    engineStore.reset();  // the preference store alone keeps it now
    store.SetValue<bool>("musicon", false);
    store.SetValue<float>("volume", 0.25f);
  }
  engine::prefs::KeyValueStore reopened(temp / "prefs.sqlite");
  // The bool false is stored as integer 0. The default of 7 would show if the key had not been
  // written.
  EXPECT_EQ(reopened.getInt("musicon", 7), 0);
  EXPECT_EQ(reopened.getFloat("volume"), 0.25);
}
