#pragma once
// A level played headless with every game type registered, as the game registers them: fixed step,
// a seed, a fresh data folder, and the touchpad pressed through the core input (pointer 0), so each
// press takes the event system, the touchpad view and its controller on its way to the systems.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "di/scene_context.hpp"
#include "ecs/core/ecs_main_bootstrap.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "entities/world.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "main/game_types.hpp"
#include "services/vibrator.hpp"

namespace combat_test {

using namespace ecs::game::components;

// A press or release in a touch script.
struct Touch {
  int at;  // frame, relative to the judged blow, whose run sees the touch
  bool down;
};

class CombatFixture : public ::testing::Test {
 protected:
  static constexpr engine::Vec2 TOUCH{270.f, 600.f};

  void SetUp() override {
    engine::log::setEcho(false);
    _dataDir = std::filesystem::temp_directory_path() /
               ("bulwark_combat_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_dataDir);
    std::filesystem::create_directories(_dataDir);
    MakeEngine();
  }

  void MakeEngine(int64_t startFrame = 0) {
    _log.reset();
    _engine.reset();
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.fixedStep = true;
    cfg.seed = 7;
    cfg.appFolder = _dataDir;
    _engine = std::make_unique<engine::Engine>(cfg);
    bulwark::registerGameTypes();
    ecs::utils::UidGenerator::Clear();
    services::Vibrator::clearCalls();
    if (startFrame > 0) StartClockAt(startFrame);
    _log = std::make_unique<engine::LogCapture>();
  }

  // A fresh run of the level, its clock starting at `startFrame`.
  void Restart(int64_t startFrame = 0) {
    context = nullptr;
    world.reset();
    MakeEngine(startFrame);
    Load();
  }

  void TearDown() override {
    world.reset();
    _log.reset();
    _engine.reset();
    engine::log::setEcho(true);
    std::error_code ec;
    std::filesystem::remove_all(_dataDir, ec);
  }

  // Moves the clock as if the game had been running for `frames` frames already.
  static void StartClockAt(int64_t frames) {
    auto& s = engine::Time::state();
    s.frame = frames;
    s.anchorFrame = frames;
    s.anchorScaled = static_cast<double>(frames) * s.step;
    s.scaled = s.anchorScaled;
    s.unscaled = s.anchorScaled;
  }

  void Load(const std::string& scene = "FightTest") {
    _engine->scenes().loadScene(scene);
    context = di::SceneContext::find("[GAME CONTEXT]");
    ASSERT_NE(context, nullptr);
    context->run();
    world = context->container().resolve<entities::World>();
    if (!sendOff) return;
    // The level starts in its first frame; the HUD's start button sends the knight off.
    Frames(1);
    context->container().resolve<runtime::game::ui::windows::InGameButtonsController>()->OnStartToPlay();
  }
  // Load() presses the HUD's start button unless this is cleared first.
  bool sendOff = true;

  void Frames(int n) { _engine->runFrames(n); }
  // Plays to frame `until`, touching before the runs the script names; `afterFrame` looks on
  // after each frame.
  void PlayScript(int64_t blow, const std::vector<Touch>& script, int64_t until, const std::function<void()>& afterFrame) {
    while (Frame() < until) {
      const int64_t next = Frame() + 1;
      for (const Touch& t : script)
        if (blow + t.at == next) t.down ? Press() : Release();
      Frames(1);
      afterFrame();
    }
  }
  // Runs until `done` holds (checked after each frame); false when `limit` frames pass first.
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      if (done()) return true;
    }
    return false;
  }

  // Runs to the first fight: the knight stopped by the first trigger, the nearest enemy on its way.
  void RunToFirstFight() {
    ASSERT_TRUE(RunUntil([&] { return !Current().isNull() && CurrentState() == ENpcState::Move; }, 60 * 10));
  }
  // A player who raises the shield as the blow comes, lets go once the enemy staggers and strikes
  // back at once. Returns the frames played.
  int PlayTimely(int limit) {
    bool down = false;
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      const EGameStage stage = Stage();
      if (stage == EGameStage::Complete || stage == EGameStage::Lose) return i + 1;
      const ELevelState level = Level();
      const bool fighting = !Current().isNull();
      const ENpcState npc = fighting ? CurrentState() : ENpcState::Idle;
      if (!down && (level == ELevelState::PreBlock || level == ELevelState::WaitingForAttack) &&
          npc == ENpcState::Attack) {
        Press();
        down = true;
      } else if (down && level == ELevelState::Block && npc == ENpcState::Stagger) {
        Release();
        down = false;
      } else if (!down && level == ELevelState::BeforeContrAttack) {
        Press();
        down = true;
      } else if (down && level != ELevelState::Block) {
        Release();
        down = false;
      }
    }
    return limit;
  }

  // The enemy whose scene object has this name.
  entities::Entity Enemy(const std::string& name) {
    auto f = world->filter<entities::Inc<NpcComponent, LinkComponent>>();
    for (size_t i = 0; i < f.count(); ++i)
      if (f.get<LinkComponent>(i).View && f.get<LinkComponent>(i).View->Transform().object().name() == name)
        return f.entity(i);
    return {};
  }
  static ecs::views::NpcView* ViewOf(entities::Entity e) {
    return e.has<LinkComponent>() ? dynamic_cast<ecs::views::NpcView*>(e.get<LinkComponent>().View) : nullptr;
  }

  static void Press(engine::Vec2 at = TOUCH) { engine::Input::feedPointerDown(0, at); }
  static void Release(engine::Vec2 at = TOUCH) { engine::Input::feedPointerUp(0, at); }
  static int64_t Frame() { return engine::Time::frameCount(); }

  template <class T>
  entities::Entity First() {
    auto f = world->filter<entities::Inc<T>>();
    return f.empty() ? entities::Entity{} : f.entity(0);
  }
  entities::Entity LevelEntity() {
    auto f = world->filter<entities::Inc<LevelStateComponent>, entities::Exc<PlayerComponent>>();
    return f.empty() ? entities::Entity{} : f.entity(0);
  }
  ELevelState Level() { return LevelEntity().get<LevelStateComponent>().State; }
  EGameStage Stage() { return First<GameStageComponent>().get<GameStageComponent>().Value; }
  entities::Entity Knight() { return First<PlayerComponent>(); }
  ecs::views::PlayerView* KnightView() {
    return Knight().get<LinkComponent>().Get<ecs::views::PlayerView>();
  }
  int KnightHp() { return Knight().get<HpComponent>().Value; }
  entities::Entity Current() { return First<CurrentNpcComponent>(); }
  ENpcState CurrentState() { return Current().get<NpcComponent>().State; }

  size_t Errors() const { return _log->count(engine::LogLevel::Error); }
  std::string ErrorText() const {
    std::string out;
    for (const auto& l : _log->lines())
      if (l.level == engine::LogLevel::Error) out += l.text + "\n";
    return out;
  }

  di::SceneContext* context = nullptr;
  std::shared_ptr<entities::World> world;

 private:
  std::filesystem::path _dataDir;
  std::unique_ptr<engine::Engine> _engine;
  std::unique_ptr<engine::LogCapture> _log;
};

}  // namespace combat_test
