/*
 * Gives the level tests an engine, a data folder and helpers to drive and read a level. SetUp
 * registers the recorder as a substitute and builds the engine; a test may then prepare the record
 * through Project and Data, and Load runs the scene's context and its first frame. The helpers for
 * views, windows and entities read the current context and world, so they need Load first. After a
 * scene change call FinishChange and then Rebind, or they still point at the old level. MakeEngine
 * during a test acts as a new start on the same files.
 */
#pragma once
// A level played headless through its screens, with every game type registered as the game does:
// fixed step, a seed, a fresh data folder, the shipped project context (progress saved on disk) and
// a recording analytics service in it; buttons are clicked through the core input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/analytics/ianalytics_service.hpp"
#include "app/installers/resource_substitute.hpp"
#include "app/scene_loading/scene_loading_manager.hpp"
#include "di/container.hpp"
#include "di/engine_context.hpp"
#include "di/scene_context.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "entities/world.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "main/game_types.hpp"
#include "engine/core/app.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/services/common_player_data_service.hpp"
#include "simple_ui/abstracts/window.hpp"
#include "simple_ui/windows_controller.hpp"

namespace screens_test {

using namespace ecs::game::components;
using PlayerData = runtime::services::common_player_data::data::CommonPlayerData;
using PlayerDataService = runtime::services::common_player_data::ICommonPlayerDataService<PlayerData>;

class RecordingAnalytics : public runtime::services::analytics::IAnalyticsService {
 public:
  void SendRequest(std::string_view message) override {
    // Recorded before the throw, so a failed send still shows up in the list.
    sent.emplace_back(message);
    if (throwing) throw std::runtime_error("back end down");
  }
  // Counts exact matches: "level_complete" does not count "last_level_complete".
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& s : sent) n += s == name;
    return n;
  }
  std::vector<std::string> sent;
  bool throwing = false;
};

class LevelScreensTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine::log::setEcho(false);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A name such as "Test/0" would otherwise make a nested folder; it becomes "Test_0".
    for (char& ch : name)
      if (ch == '/') ch = '_';  // parameterised names
    // The process id keeps test processes running at the same time out of each other's folder.
    _dataDir = std::filesystem::temp_directory_path() / ("bulwark_screens_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(_dataDir);
    std::filesystem::create_directories(_dataDir);
    // The game context binds its analytics service; the recorder stands in for it.
    runtime::installers::ResourceSubstitute::ReplaceSubstitute<runtime::services::analytics::IAnalyticsService>(analytics);
    MakeEngine();
  }
  void TearDown() override {
    // The substitutes are held statically and would outlast this test.
    runtime::installers::ResourceSubstitute::Clear();
    world.reset();
    _log.reset();
    _engine.reset();
    engine::log::setEcho(true);
    std::error_code ec;
    // With an error code the removal reports failure without throwing out of TearDown.
    std::filesystem::remove_all(_dataDir, ec);
  }

  // Drops everything tied to the old engine but keeps the data folder and the recorder, so saved
  // files and sent messages outlast the restart. Load or Rebind must follow before the level
  // helpers are used.
  void MakeEngine() {
    context = nullptr;
    world.reset();
    _log.reset();
    // Reset first, because assigning the new engine directly would construct it while the old one
    // still lives.
    _engine.reset();
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.fixedStep = true;
    cfg.seed = 11;
    cfg.appFolder = _dataDir;
    _engine = std::make_unique<engine::Engine>(cfg);
    bulwark::registerGameTypes();
    // The generator is static and outlives the engine, so it is cleared for each new start.
    ecs::utils::UidGenerator::Clear();
    // Made last, so Errors and Logged cover just what is logged after this start.
    _log = std::make_unique<engine::LogCapture>();
  }

  // The saved record, as the next start would find it.
  static std::filesystem::path RecordPath() {
    return orb_utils::dao::detail::FlatFilePath(engine::Application::persistentDataPath(), "commonPlayerData");
  }
  // Replaces the file, which is closed when the statement ends. The parent folder must exist: the
  // stream does not create it, and a failed write goes unreported.
  void WriteRecord(const std::string& json) { std::ofstream(RecordPath()) << json; }
  // A missing file reads as an empty string.
  std::string RecordOnDisk() const {
    std::ifstream in(RecordPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The project context (with the recorder bound in it), before any scene context runs.
  di::EngineContext& Project() {
    // Asked before ensure, which creates the context. The recorder is thus bound once per context,
    // however often this is called.
    const bool fresh = !di::ProjectContext::exists();
    di::EngineContext& project = di::ProjectContext::ensure();
    if (fresh) project.container().bind<runtime::services::analytics::IAnalyticsService>().fromInstance(analytics);
    return project;
  }
  // Comes from the project container, so it works before a level is loaded.
  std::shared_ptr<PlayerDataService> Data() { return Project().container().resolve<PlayerDataService>(); }
  std::shared_ptr<game::scene_loading::SceneLoadingManager> Manager() {
    return Project().container().resolve<game::scene_loading::SceneLoadingManager>();
  }

  // Loads a level scene and runs its game context (as the loading chain would), then the first frame.
  void Load(const std::string& scene) {
    _engine->scenes().loadScene(scene);
    // Before run, so the recorder is already bound when the level's context starts.
    Project();
    context = di::SceneContext::find("[GAME CONTEXT]");
    // A failure here leaves just this helper; the calling test goes on with a null context.
    ASSERT_NE(context, nullptr);
    context->run();
    world = context->container().resolve<entities::World>();
    Frames(1);
  }
  // After a scene change by the loading chain: the running level's context.
  void Rebind() {
    context = di::SceneContext::find("[GAME CONTEXT]");
    world = context ? context->container().resolve<entities::World>() : nullptr;
  }
  // Asks just whether loading is over, so a change that has not begun also counts as finished.
  // Start the change first.
  bool FinishChange(int limit = 600) {
    return _engine->runUntil([this] { return !Manager()->IsLoading(); }, limit);
  }

  void Frames(int n) { _engine->runFrames(n); }
  bool RunUntil(const std::function<bool()>& done, int limit) { return _engine->runUntil(done, limit); }
  static int64_t Frame() { return engine::Time::frameCount(); }

  template <class T>
  std::shared_ptr<T> Resolve() {
    return context->container().resolve<T>();
  }
  template <class T>
  T* View() {
    // The shared pointer is dropped on return, so the view lives only as long as something else
    // holds it. Fetch it again after a scene change.
    return Resolve<T>().get();
  }
  // The local layer's stack, bottom first, by window name.
  std::vector<std::string> Stack() {
    std::vector<std::string> names;
    for (auto& w : Resolve<simple_ui::WindowsController>()->Windows()) names.push_back(w->Name());
    return names;
  }
  std::string Top() {
    auto s = Stack();
    return s.empty() ? std::string() : s.back();
  }

  // Takes two frames, one with the pointer down and one with it up. The point is worked out before
  // the first, so a button that is still moving can be missed.
  void Click(engine::Object& o) {
    const engine::Vec2 at = engine::ui::worldToScreen(o.transform().position());
    engine::Input::feedPointerDown(0, at);
    Frames(1);
    engine::Input::feedPointerUp(0, at);
    Frames(1);
  }
  template <class TButton>
  void Click(TButton* button) {
    ASSERT_NE(button, nullptr);
    Click(button->object());
  }

  // Gives the null entity when nothing has the component. Stage and Knight's readers don't check
  // for that, so they need a running level.
  template <class T>
  entities::Entity First() {
    auto f = world->filter<entities::Inc<T>>();
    return f.empty() ? entities::Entity{} : f.entity(0);
  }
  EGameStage Stage() { return First<GameStageComponent>().get<GameStageComponent>().Value; }
  entities::Entity Knight() { return First<PlayerComponent>(); }
  ecs::views::PlayerView* KnightView() { return Knight().get<LinkComponent>().Get<ecs::views::PlayerView>(); }
  int KnightHp() { return Knight().get<HpComponent>().Value; }

  size_t Errors() const { return _log->count(engine::LogLevel::Error); }
  bool Logged(engine::LogLevel level, const std::string& text) const { return _log->contains(level, text); }

  // Owned here rather than by an engine, so counts add up over restarts within one test.
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  // Not owned: it belongs to the loaded scene and is stale once that scene goes.
  di::SceneContext* context = nullptr;
  std::shared_ptr<entities::World> world;
  std::unique_ptr<engine::Engine> _engine;

 private:
  std::filesystem::path _dataDir;
  std::unique_ptr<engine::LogCapture> _log;
};

}  // namespace screens_test
