// One frame of the level's systems group with the fight's rules busy: 50 activated fighters taking
// damage, 50 unspent triggers measured against the knight, the knight crossing a link. Against it,
// the same per-fighter work written as plain loops over arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "di/context.hpp"
#include "ecs/core/ecs_installer.hpp"
#include "ecs/core/ecs_main_bootstrap.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "ecs/views/nav_mesh_link_view.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/anim/animation_curve.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/views/fighter_views.hpp"
#include "game/combat/signals/signal_installer.hpp"
#include "support/hand_built_level.hpp"

namespace {

using namespace ecs::game::components;
using ecs::utils::EcsExtensions;

// Times a tick of the level's systems while combat work is pending, next to plain loops doing
// comparable work. Level places the enemies, triggers and link, starts the world, runs a frame so
// the knight exists, and then edits the spawned entities. BM_RulesFrame puts a damage event on
// each fighter before each tick. Health, trigger distance and link duration are so large that the
// workload stays alike from one iteration to the next.
constexpr int kFighters = 50;
constexpr int kTriggers = 50;
// 1 << 30 is 1,073,741,824, the largest power of two an int32_t holds; at one point per iteration
// it outlasts a billion iterations.
constexpr int32_t kHealth = 1 << 30;  // damage every frame, death never

// Rises from 0 at the start to 1 halfway and returns to 0. The link view and the baseline both
// take it from here, so they evaluate the same curve.
engine::anim::AnimationCurve hopCurve() {
  return engine::anim::AnimationCurve({{0.f, 0.f, 0.f, 4.f}, {0.5f, 1.f, 0.f, 0.f}, {1.f, 0.f, -4.f, 0.f}});
}

class BenchFighterView : public ecs::views::LinkableView, public ecs::views::IHasHp, public ecs::views::ICanDie {
 public:
  int32_t GetStartHp() const override { return kHealth; }
};

class BenchKnightView : public BenchFighterView, public ecs::views::IHasNavMeshAgent {
 public:
  engine::nav::NavAgent* GetAgent() const override { return nullptr; }
};

struct Level : testing_support::HandBuiltLevel {
  std::vector<entities::Entity> fighters;

  Level() {
    // generate() runs before start(), so the enemies, triggers and link are already in the scene
    // when the level starts.
    start(generate());
    EcsExtensions::SetStage(*world, EGameStage::Play);
    engine->runFrame();  // spawns the camera and the knight

    auto npcs = world->filter<entities::Inc<NpcComponent, LinkComponent>>();
    for (size_t i = 0; i < npcs.count(); ++i) {
      entities::Entity e = npcs.entity(i);
      e.get<HpComponent>().Value = kHealth;
      // Called for its side effect: get() adds the component when the entity lacks it, which marks
      // the fighter as activated.
      e.get<ActivatedComponent>();
      fighters.push_back(e);
    }
    // The knight in the middle of a crossing that never ends.
    entities::Entity knight = EcsExtensions::GetEntity<PlayerComponent>(*world);
    auto* body = engine::Object::create("Knight");
    EcsExtensions::LinkView(knight, &body->addComponent<BenchKnightView>());
    auto* link = engine->scenes().find("Link")->getComponent<ecs::views::NavMeshLinkView>();
    auto& crossing = EcsExtensions::AddTimer<EventOnNavMeshLinkComponent>(knight);
    crossing.LinkView = link;
    crossing.From = {0.f, 0.f, 1.f};
    crossing.To = {0.f, 0.f, 5.f};
  }

  ecs::utils::ScreenVariables& generate() {
    auto& sv = createScreenPoints();
    std::vector<ecs::views::LinkableView*> views;
    for (int i = 0; i < kFighters; ++i) {
      auto* o = engine::Object::create("Enemy");
      o->transform().setPosition({float(i % 7) - 3.f, 0.f, 10.f + float(i)});
      auto& enemy = o->addComponent<ecs::views::NpcView>();
      enemy._startHp = kHealth;
      views.push_back(&enemy);
    }
    for (int i = 0; i < kTriggers; ++i) {
      auto* o = engine::Object::create("Trigger");
      o->transform().setPosition({0.f, 0.f, 100.f + float(i)});  // out of reach: measured every frame
      auto& view = o->addComponent<ecs::views::DistanceTriggerView>();
      // Indexing by i needs kTriggers to be no larger than kFighters; a larger count would read
      // past the end of views.
      view._activatedViews = {views[size_t(i)]};
    }
    auto& link = engine::Object::create("Link")->addComponent<ecs::views::NavMeshLinkView>();
    link._duration = 1e9f;
    link._path = hopCurve();
    return sv;
  }
};

void BM_RulesFrame(benchmark::State& state) {
  Level level;  // one engine at a time: each case makes and ends its own
  for (auto _ : state) {
    // Set again before each tick so that every iteration has 50 hits to process.
    for (entities::Entity e : level.fighters) e.get<EventTakeDamageComponent>().Value = 1;
    level.bootstrap->tick();
  }
}
BENCHMARK(BM_RulesFrame)->Unit(benchmark::kMicrosecond);

// The same per-fighter work over arrays: damage and death check, trigger distance against radius,
// the link's interpolation with its curve.
void BM_RulesFrame_Baseline(benchmark::State& state) {
  struct Fighter {
    int32_t hp;
    int32_t damage;
    bool dead;
  };
  struct Trigger {
    engine::Vec3 position;
    float radius;
    bool spent;
  };
  std::vector<Fighter> fighters(kFighters, Fighter{kHealth, 0, false});
  std::vector<Trigger> triggers;
  for (int i = 0; i < kTriggers; ++i) triggers.push_back({{0.f, 0.f, 100.f + float(i)}, 2.5f, false});
  const engine::anim::AnimationCurve curve = hopCurve();
  const engine::Vec3 from(0.f, 0.f, 1.f), to(0.f, 0.f, 5.f);
  const float duration = 1e9f, dt = 1.f / 60.f;
  float elapsed = 0.f;
  engine::Vec3 knight = from;
  for (auto _ : state) {
    int deaths = 0;
    for (Fighter& f : fighters) {
      f.damage = 1;
      if (f.dead) continue;
      f.hp -= f.damage;
      f.damage = 0;
      if (f.hp <= 0) {
        f.dead = true;
        ++deaths;
      }
    }
    int fired = 0;
    for (Trigger& t : triggers) {
      if (t.spent) continue;
      // The triggers sit at z 100 to 149 and the knight stays between z 1 and 5, so the gap is at
      // least 95 against a radius of 2.5 and this branch is not taken.
      if (glm::distance(knight, t.position) <= t.radius) {
        t.spent = true;
        ++fired;
      }
    }
    elapsed += dt;
    const float t = elapsed / duration;
    // Only the straight-line part uses the clamped t; the curve gets the raw value and adds
    // height. After the first step t is about 1.7e-11, so the knight barely leaves z 1.
    knight = from + std::clamp(t, 0.f, 1.f) * (to - from) + engine::Vec3(0.f, curve.evaluate(t), 0.f);
    benchmark::DoNotOptimize(deaths);
    benchmark::DoNotOptimize(fired);
    benchmark::DoNotOptimize(knight);
  }
}
BENCHMARK(BM_RulesFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
