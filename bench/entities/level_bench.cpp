// One frame of the level's systems group on a generated level, against the per-entity work such a
// frame cannot avoid written as plain loops over arrays.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "di/container.hpp"
#include "di/context.hpp"
#include "di/engine_hooks.hpp"
#include "di/scene_context.hpp"
#include "ecs/core/ecs_installer.hpp"
#include "ecs/core/ecs_main_bootstrap.hpp"
#include "data/prefabs_base.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/register_ecs_types.hpp"
#include "ecs/services/pause_service.hpp"
#include "ecs/services/spawn_service.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "game/combat/signals/signal_installer.hpp"
#include "support/hand_built_level.hpp"
#include "engine/nav/nav_system.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "game/level/register_level_types.hpp"

namespace {

using namespace ecs::game::components;
using ecs::utils::EcsExtensions;

constexpr int kEnemies = 10000;
constexpr int kTriggers = 10000;

// Stands for the enemies' view type, which comes with their behaviour.
class BenchNpcView : public ecs::views::LinkableView {};

void registerBenchNpcView() {
  auto& reg = engine::ComponentRegistry::instance();
  if (!reg.find(ecs::utils::GameExtensions::NPC_VIEW_TYPE))
    reg.add<BenchNpcView, ecs::views::LinkableView>(ecs::utils::GameExtensions::NPC_VIEW_TYPE);
}

using testing_support::bindLevelServices;

// A running level: engine, game context, world with its entities, in play, first frame done.
struct Level : testing_support::HandBuiltLevel {
  explicit Level(bool generated) : HandBuiltLevel(generated) {
    registerBenchNpcView();
    if (generated) {
      start(generate());
    } else {
      engine->scenes().loadScene("TestLevel");
      auto* sc = di::SceneContext::find("[GAME CONTEXT]");
      sc->installers.push_back(std::make_unique<di::FunctionInstaller>(&bindLevelServices));
      sc->run();
      bindWorld(sc->container());
      createLevelEntities();
    }
    world->create().get<TimerComponent>();
    EcsExtensions::SetStage(*world, EGameStage::Play);
    engine->runFrame();  // spawns the camera and the knight, applies Play
  }

  ecs::utils::ScreenVariables& generate() {
    auto& sv = createScreenPoints();
    auto* enemies = engine::Object::create("Enemies");
    std::vector<ecs::views::LinkableView*> enemyViews;
    for (int i = 0; i < kEnemies; ++i) {
      auto* o = engine::Object::create("Enemy", &enemies->transform());
      o->transform().setPosition({static_cast<float>(i % 7) - 3.f, 0.f, 10.f + static_cast<float>(i) * 0.5f});
      enemyViews.push_back(&o->addComponent<BenchNpcView>());
    }
    auto* triggers = engine::Object::create("Triggers");
    for (int i = 0; i < kTriggers; ++i) {
      auto* o = engine::Object::create("Trigger", &triggers->transform());
      o->transform().setPosition({0.f, 0.f, 12.f + static_cast<float>(i) * 0.5f});
      auto& view = o->addComponent<ecs::views::DistanceTriggerView>();
      view._activatedViews = {enemyViews[static_cast<size_t>(i) % enemyViews.size()]};
    }
    return sv;
  }
};

void BM_LevelFrame10k(benchmark::State& state) {
  Level level(true);  // one engine at a time: each case makes and ends its own, before exit
  for (auto _ : state) level.bootstrap->tick();
  state.counters["entities"] = static_cast<double>(level.world->entityCount());
}
BENCHMARK(BM_LevelFrame10k)->Unit(benchmark::kMicrosecond);

// The per-entity work of such a frame over plain arrays of the same data: each unspent trigger's
// activity and distance to the knight against its radius. An enemy that is not the current one
// costs the level's systems nothing per frame (they walk the current enemy only), so the plain loop
// does not walk the idle enemies either; the count is kept to build the same level sizes.
void unavoidableWork(benchmark::State& state, int triggerCount, int enemyCount) {
  struct Trigger {
    engine::Vec3 position;
    float radius;
    bool active;
    bool retired;
  };
  (void)enemyCount;
  std::vector<Trigger> triggers(static_cast<size_t>(triggerCount));
  for (size_t i = 0; i < triggers.size(); ++i)
    triggers[i] = {{0.f, 0.f, 12.f + static_cast<float>(i) * 0.5f}, 2.5f, true, false};
  const engine::Vec3 knight(0.f, 0.f, 1.f);
  for (auto _ : state) {
    int fired = 0;
    for (const Trigger& t : triggers) {
      if (t.retired || !t.active) continue;
      const engine::Vec3 d = t.position - knight;
      if (glm::dot(d, d) <= t.radius * t.radius) ++fired;
    }
    benchmark::DoNotOptimize(fired);
  }
}

void BM_LevelFrame10k_Baseline(benchmark::State& state) { unavoidableWork(state, kTriggers, kEnemies); }
BENCHMARK(BM_LevelFrame10k_Baseline)->Unit(benchmark::kMicrosecond);

// The hand-made test level, for scale.
void BM_TestLevelFrame(benchmark::State& state) {
  Level level(false);
  for (auto _ : state) level.bootstrap->tick();
  state.counters["entities"] = static_cast<double>(level.world->entityCount());
}
BENCHMARK(BM_TestLevelFrame)->Unit(benchmark::kMicrosecond);

// The test level has two triggers and three enemy bodies.
void BM_TestLevelFrame_Baseline(benchmark::State& state) { unavoidableWork(state, 2, 3); }
BENCHMARK(BM_TestLevelFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
