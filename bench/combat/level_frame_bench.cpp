// One whole engine frame of the busiest shipped level (Level_07: the most enemies and props) mid-fight,
// played by the perfect bot through the engine's input: input, UI, the entity world's systems,
// tweens, animators, navigation agents, particles. Against it, the same entities' per-frame work as
// plain loops: the animators, agents, tweens and particles stepped directly, and each enemy's and
// trigger's distance and state checks against the knight written out by hand. Level_01 runs the same
// pair for scale.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "app/autoplay/autoplay_bot.hpp"
#include "di/scene_context.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_system.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "entities/world.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "main/game_types.hpp"
#include "tween/manager.hpp"

namespace {

using namespace ecs::game::components;

constexpr const char* kBusiest = "Level_07";
constexpr int kFrames = 1200;       // 20 s of the level from its first blow on, all of it within the level
constexpr int kWarmUpLimit = 60 * 60;
constexpr const char* kFirst = "Level_01";
constexpr int kFirstFrames = 600;

struct BusiestLevel {
  std::filesystem::path data;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<app::autoplay::AutoplayBot> bot;
  std::shared_ptr<entities::World> world;

  explicit BusiestLevel(const char* scene = kBusiest) {
    engine::log::setEcho(false);
    data = std::filesystem::temp_directory_path() / ("bulwark_bench_level_" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.seed = 1;
    cfg.appFolder = data;
    engine = std::make_unique<engine::Engine>(cfg);
    bulwark::registerGameTypes();
    engine->scenes().loadScene(scene);
    auto* context = di::SceneContext::find("[GAME CONTEXT]");
    if (!context) throw std::runtime_error("[BusiestLevel] No game context in " + std::string(scene));
    context->run();
    world = context->container().resolve<entities::World>();
    app::autoplay::AutoplaySettings s;
    s.levels = 1;
    bot = std::make_unique<app::autoplay::AutoplayBot>(s);
    // Up to the first enemy's swing: the knight stopped, the fight on.
    for (int i = 0; i < kWarmUpLimit && !Swinging(); ++i) engine->runFrame();
    if (!Swinging()) throw std::runtime_error("[BusiestLevel] No fight began");
  }
  ~BusiestLevel() {
    bot.reset();
    world.reset();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  bool Swinging() const {
    auto f = world->filter<entities::Inc<CurrentNpcComponent, NpcComponent>>();
    return !f.empty() && f.get<NpcComponent>(0).State == ENpcState::Swing;
  }
  bool Playing() const {
    auto f = world->filter<entities::Inc<GameStageComponent>>();
    return !f.empty() && f.get<GameStageComponent>(0).Value == EGameStage::Play;
  }
};

void levelFrames(benchmark::State& state, const char* scene) {
  BusiestLevel level(scene);  // one engine at a time: each case makes and ends its own
  for (auto _ : state) level.engine->runFrame();
  if (!level.Playing()) state.SkipWithError("the level ended inside the measured frames");
}

// The same entities' per-frame work, stepped directly and written out by hand.
void levelFramesByHand(benchmark::State& state, const char* scene) {
  BusiestLevel level(scene);
  auto& scenes = level.engine->scenes();
  std::vector<ecs::views::NpcView*> enemies = scenes.findObjectsOfType<ecs::views::NpcView>();
  std::vector<ecs::views::DistanceTriggerView*> triggers = scenes.findObjectsOfType<ecs::views::DistanceTriggerView>();
  auto* knight = scenes.findObjectOfType<ecs::views::PlayerView>();
  if (!knight || enemies.empty()) throw std::runtime_error("[BusiestLevel] No knight or no enemies");
  constexpr float dt = 1.f / 60.f;
  int64_t frame = 0;
  for (auto _ : state) {
    engine::anim::updateAnimators(dt);
    engine::nav::NavSystem::get().stepAgents(dt);
    tween::detail::Manager::instance().update(dt, dt, frame + 2);
    engine::render::ParticleSystem::simulateAll();
    const engine::Vec3 at = knight->Transform().position();
    int near = 0;
    for (auto* e : enemies) near += engine::math::distance(e->Transform().position(), at) < 2.f && e->GetStartHp() > 0;
    for (auto* t : triggers) near += engine::math::distance(t->Transform().position(), at) <= t->GetTriggerDistance();
    benchmark::DoNotOptimize(near);
    ++frame;
  }
}

void BM_LevelFrameBusiest(benchmark::State& state) { levelFrames(state, kBusiest); }
BENCHMARK(BM_LevelFrameBusiest)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_LevelFrameBusiest_Baseline(benchmark::State& state) { levelFramesByHand(state, kBusiest); }
BENCHMARK(BM_LevelFrameBusiest_Baseline)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

// The first level, for scale: the same frame and the same hand-written work.
void BM_LevelFrameFirst(benchmark::State& state) { levelFrames(state, kFirst); }
BENCHMARK(BM_LevelFrameFirst)->Unit(benchmark::kMicrosecond)->Iterations(kFirstFrames);

void BM_LevelFrameFirst_Baseline(benchmark::State& state) { levelFramesByHand(state, kFirst); }
BENCHMARK(BM_LevelFrameFirst_Baseline)->Unit(benchmark::kMicrosecond)->Iterations(kFirstFrames);

}  // namespace
