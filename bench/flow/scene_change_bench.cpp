// A scene change through the whole chain (black screen, loading scene, unload, load, context,
// waiting frames, uncover) against the bare work: unload, release, load, run the context.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "app/scene_loading/scene_loading_manager.hpp"
#include "di/engine_context.hpp"
#include "di/installer.hpp"
#include "di/scene_context.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "game/combat/signals/general_signals.hpp"
#include "support/level_services.hpp"
#include "tween/tween.hpp"

namespace {

// A level reloaded: its navigation mesh, entities and views built again each time.
constexpr const char* LEVEL = "TestLevel";


struct Run {
  Run() {
    engine::log::setEcho(false);
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.seed = 1;
    engine = std::make_unique<engine::Engine>(cfg);
    testing_support::registerLevelSceneTypes();
    tween::install();
    // No installer binds the level's services for a run yet: each loaded level gets them here.
    engine->scenes().sceneLoaded.subscribe([](engine::Scene& scene) {
      for (auto* root : scene.rootObjects())
        if (auto* ctx = root->getComponent<di::SceneContext>(); ctx && !ctx->hasRun())
          ctx->installers.push_back(std::make_unique<di::FunctionInstaller>(&testing_support::bindLevelServices));
    });
    engine->scenes().loadScene(LEVEL);
  }
  ~Run() {
    engine.reset();
    engine::log::setEcho(true);
  }
  std::unique_ptr<engine::Engine> engine;
};


void BM_SceneChange(benchmark::State& state) {
  Run run;
  auto& project = di::ProjectContext::ensure();
  auto manager = project.container().resolve<game::scene_loading::SceneLoadingManager>();
  auto bus = project.container().resolve<di::SignalBus>();
  bool initialised = false;
  auto sub = bus->subscribe<signals::SignalGameInit>([&](const signals::SignalGameInit&) { initialised = true; });
  int64_t frames = 0, changes = 0;
  for (auto _ : state) {
    initialised = false;
    manager->ReloadScene();
    while (!initialised) {
      run.engine->runFrame();
      ++frames;
      if (frames > 1000000) throw std::runtime_error("the chain never ended");
    }
    state.PauseTiming();
    while (manager->IsLoading()) run.engine->runFrame();  // the fade-out, outside the measure
    state.ResumeTiming();
    ++changes;
  }
  sub.dispose();
  state.counters["frames_per_change"] = static_cast<double>(frames) / static_cast<double>(changes);
}
BENCHMARK(BM_SceneChange)->Unit(benchmark::kMillisecond);

void BM_SceneChange_Baseline(benchmark::State& state) {
  Run run;
  di::ProjectContext::ensure();
  int64_t frames = 0, changes = 0;
  for (auto _ : state) {
    auto& scenes = run.engine->scenes();
    scenes.unloadSceneAsync(LEVEL);
    run.engine->assets().unloadUnusedAssets();
    auto load = scenes.loadSceneAsync(LEVEL, engine::LoadSceneMode::Additive);
    while (!load->completionReported()) {
      run.engine->runFrame();
      ++frames;
    }
    di::SceneContext::runByName("[GAME CONTEXT]");
    run.engine->runFrame();  // its first frame
    ++frames;
    ++changes;
  }
  state.counters["frames_per_change"] = static_cast<double>(frames) / static_cast<double>(changes);
}
BENCHMARK(BM_SceneChange_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
