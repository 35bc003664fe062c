// One frame of the level's systems group mid-exchange: 50 activated enemies, each given a state
// request (of those that start no effect and no delay) and a damage event, the knight raising and
// lowering its shield against the current one. Against it, the same per-fighter work (the same
// animator writes, signals, health and state checks, the knight's shield and facing) as plain loops.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "di/context.hpp"
#include "di/signal_bus.hpp"
#include "ecs/core/ecs_installer.hpp"
#include "ecs/core/ecs_main_bootstrap.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "game/combat/signals/signal_installer.hpp"
#include "support/hand_built_level.hpp"
#include "tween/manager.hpp"

namespace {

using namespace ecs::game::components;
using ecs::utils::EcsExtensions;

// Builds one level of 50 animated enemies and a knight, then times an exchange of blows in two
// ways. BM_CombatFrame writes request and damage events onto the entities and lets the systems
// tick act on them. The baseline builds the same level but borrows only its views, animators,
// signal bus and knight, keeping health and state in its own Fighter records. Both pick states by
// enemy index plus frame, raise the shield on even frames, lower it on odd ones, and finish with
// StepTweens.
constexpr int kEnemies = 50;
constexpr int32_t kHealth = 1 << 30;  // damage every frame, death never
// Indexed by (i + frame) % 3, so the array must keep three entries. On frame 0 enemy 0 gets Idle,
// enemy 1 PrepareToAttack and enemy 2 Attack; on frame 1 enemy 0 moves on to PrepareToAttack.
constexpr ENpcState kRequests[] = {ENpcState::Idle, ENpcState::PrepareToAttack, ENpcState::Attack};

struct CombatLevel : testing_support::HandBuiltLevel {
  std::vector<entities::Entity> enemies;
  entities::Entity level;
  ecs::views::PlayerView* knight = nullptr;
  std::vector<ecs::views::NpcView*> views;

  CombatLevel() {
    auto& sv = createScreenPoints();
    // The baseline's finish vector repeats this position, so the two must change together.
    sv._points[1].Value->setPosition({0.f, 0.f, 1000.f});
    auto controller = engine::assets().load<engine::anim::AnimatorController>("anim/controllers/Brute");
    for (int i = 0; i < kEnemies; ++i) {
      auto* o = engine::Object::create("Enemy");
      o->transform().setPosition({float(i % 7) - 3.f, 0.f, 2.f + float(i)});
      auto& animator = o->addComponent<engine::anim::Animator>();
      animator.setController(controller);
      auto& view = o->addComponent<ecs::views::NpcView>();
      view._animator = &animator;
      view._startHp = kHealth;
    }
    start(sv);
    EcsExtensions::SetStage(*world, EGameStage::Play);
    bootstrap->tick();  // spawns the camera and the knight
    engine->runFrame();

    knight = EcsExtensions::GetView<ecs::views::PlayerView>(EcsExtensions::GetEntity<PlayerComponent>(*world));
    auto npcs = world->filter<entities::Inc<NpcComponent, LinkComponent>>();
    for (size_t i = 0; i < npcs.count(); ++i) {
      entities::Entity e = npcs.entity(i);
      e.get<HpComponent>().Value = kHealth;
      e.get<ActivatedComponent>();
      enemies.push_back(e);
      // Pushed in the same pass as enemies, so views[i] belongs to enemies[i].
      views.push_back(EcsExtensions::GetView<ecs::views::NpcView>(e));
    }
    // Stops here rather than timing a level with the wrong number of fighters; the baseline later
    // dereferences the knight pointer without another check.
    if (!knight || enemies.size() != size_t(kEnemies))
      throw std::runtime_error("[CombatLevel] The generated level has no knight view or lacks enemies: " + std::to_string(knight != nullptr) + " " + std::to_string(enemies.size()));
    // Makes the first enemy the current one; the baseline turns the knight towards views[0], the
    // same enemy.
    enemies.front().get<CurrentNpcComponent>();
    auto f = world->filter<entities::Inc<LevelStateComponent>, entities::Exc<PlayerComponent>>();
    level = f.entity(0);
    // Starts at PreBlock so the Block request of frame 0 is a real change of state.
    level.get<LevelStateComponent>().State = ELevelState::PreBlock;
  }
};

// Both sides start and kill the same shield tweens; the tween step of the frame retires them.
void StepTweens(uint32_t frame) {
  constexpr float dt = 1.f / 60.f;
  // The frame is widened to 64 bits before 2 is added, so the sum can't wrap; the numbers passed
  // run 2, 3, 4 and so on.
  tween::detail::Manager::instance().update(dt, dt, int64_t(frame) + 2);
}

void BM_CombatFrame(benchmark::State& state) {
  CombatLevel level;  // one engine at a time: each case makes and ends its own
  uint32_t frame = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < level.enemies.size(); ++i) {
      level.enemies[i].get<EventChangeNpcStateComponent>().State = kRequests[(i + frame) % 3];
      level.enemies[i].get<EventTakeDamageComponent>().Value = 1;
    }
    // Even frames ask for Block and odd ones for PreBlock, so each tick is asked for the opposite
    // of the last.
    level.level.get<EventChangeLevelStateComponent>().State = frame % 2 ? ELevelState::PreBlock : ELevelState::Block;
    level.bootstrap->tick();
    // Runs after the tick so that tweens started by it are stepped in the same iteration.
    StepTweens(frame);
    ++frame;
  }
}
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);

void BM_CombatFrame_Baseline(benchmark::State& state) {
  CombatLevel level;  // one engine at a time: each case makes and ends its own
  struct Fighter {
    int32_t hp;
    ENpcState state;
    bool dead;
  };
  std::vector<Fighter> fighters(kEnemies, Fighter{kHealth, ENpcState::Idle, false});
  auto bus = level.context->container().resolve<di::SignalBus>();
  if (!bus) throw std::runtime_error("[CombatLevel] No signal bus");
  // Hashed once here so that the loop doesn't pay for string hashing.
  const int stage = engine::anim::Animator::stringToHash("Stage");
  const int attackValue = engine::anim::Animator::stringToHash("AttackValue");
  const int attackSpeed = engine::anim::Animator::stringToHash("AttackSpeed");
  ecs::views::PlayerView& knight = *level.knight;
  engine::Transform& self = knight.Transform();
  const engine::Vec3 finish(0.f, 0.f, 1000.f);
  uint32_t frame = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < fighters.size(); ++i) {
      Fighter& f = fighters[i];
      engine::anim::Animator* a = level.views[i]->GetAnimator();
      if (f.state != ENpcState::Death) {
        f.state = kRequests[(i + frame) % 3];
        switch (f.state) {
          case ENpcState::Idle:
            a->setInteger(stage, 0);
            break;
          case ENpcState::PrepareToAttack:
            a->setInteger(stage, 2);
            a->setInteger(attackValue, engine::Random::range(0, 4));
            bus->fire(runtime::signals::SignalBeforeAttack{true});
            break;
          // Only Attack reaches this, as kRequests holds no other state.
          default:
            a->setFloat(attackSpeed, 1.f);
            break;
        }
      }
      if (!f.dead) {
        f.hp -= 1;
        if (f.hp <= 0) f.dead = true;
      }
    }
    benchmark::DoNotOptimize(engine::math::distance(self.position(), finish) < 1.5f);
    // Height is dropped from both directions below, so the knight turns about the vertical axis
    // and does not tilt towards the enemy.
    const engine::Vec3 fw = self.forward();
    const engine::Vec3 to = level.views[0]->Transform().position() - self.position();
    const engine::Vec3 look = engine::math::rotateTowards(engine::Vec3(fw.x, 0.f, fw.z), engine::Vec3(to.x, 0.f, to.z),
                                                          engine::Time::deltaTime() * 0.85f, 0.7f);
    // Normalising a vector of almost no length would give a meaningless direction, so the knight
    // keeps its rotation then.
    if (engine::math::length(look) > 1e-6f) self.setRotation(engine::math::lookRotation(engine::math::normalize(look)));
    if (frame % 2) {
      knight.ShieldBack();
      knight.DoSwordBack();
    } else {
      knight.ShieldBlock();
      knight.StartBlockTime = engine::Time::time();
    }
    StepTweens(frame);
    ++frame;
  }
}
BENCHMARK(BM_CombatFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
