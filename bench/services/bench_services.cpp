// Main-thread cost of one analytics event through both back ends, against appending the same two
// finished lines to a string. The end-of-frame write runs outside the timed region.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/analytics/analytics_service.hpp"
#include "engine/core/app.hpp"
#include "engine/core/log.hpp"
#include "services/analytics/game_analytics.hpp"
#include "services/analytics/product_analytics.hpp"
#include "services/services_settings.hpp"

namespace {

using services::analytics::GameAnalytics;
using services::analytics::ProductAnalytics;

// Both benchmarks use this batch size, so their untimed breaks fall equally often.
constexpr int kEventsPerWrite = 16384;

// Owns the setup of both analytics singletons for one benchmark run. The app folder is pointed at
// a temporary directory before either is initialized, and the destructor shuts both down before
// deleting that directory, so the order matters at both ends. The process id in the name keeps two
// runs at the same time apart.
struct Backends {
  std::filesystem::path dir;
  Backends() {
    engine::log::setEcho(false);
    dir = std::filesystem::temp_directory_path() / ("bulwark_bench_services_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Application::setAppFolder(dir);
    services::ServicesSettings::SetCurrent({});
    ProductAnalytics::Instance().SetLogging(true);
    ProductAnalytics::Instance().Initialize("");
    GameAnalytics::Instance().Initialize();
  }
  ~Backends() {
    ProductAnalytics::Instance().Shutdown();
    GameAnalytics::Instance().Shutdown();
    std::filesystem::remove_all(dir);
  }
  void write() {
    ProductAnalytics::Instance().Flush();
    GameAnalytics::Instance().Flush();
  }
};

void BM_AnalyticsEvent(benchmark::State& state) {
  Backends backends;
  // Built without an assist, so each event carries a false assist property and an empty second
  // level.
  runtime::services::analytics::impl::AnalyticsService service;
  int n = 0;
  for (auto _ : state) {
    service.SendRequest("level_complete");
    // The 16384th event triggers the write and sets the counter back to 0; the timer is stopped
    // meanwhile, so flushing is not charged to the events.
    if (++n == kEventsPerWrite) {
      state.PauseTiming();
      backends.write();
      n = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyticsEvent);

void BM_AnalyticsEvent_Baseline(benchmark::State& state) {
  const std::string product = "{\"id\":\"0123456789abcdef-12345\",\"ts\":1766570000000,\"event\":\"level_complete\"}\n";
  const std::string game =
      "{\"id\":\"0123456789abcdef-12346\",\"ts\":1766570000000,\"status\":\"Complete\",\"level1\":\"level_complete\"}\n";
  std::string a, b;
  int n = 0;
  for (auto _ : state) {
    a.append(product);
    b.append(game);
    // Makes the buffers count as used, so the appends can't be optimized away.
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
    if (++n == kEventsPerWrite) {
      state.PauseTiming();
      // Clearing drops the text but in practice keeps the capacity, so later batches append
      // without growing the strings again.
      a.clear();
      b.clear();
      n = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyticsEvent_Baseline);

}  // namespace
