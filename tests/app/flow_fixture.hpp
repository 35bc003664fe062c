/*
 * Runs the project context and the flow scenes in a real engine with a fixed step, so scene
 * changes can be checked frame by frame. SetUp starts the engine, loads the first scene and then
 * takes the manager, the bus and the black screen from the project container. Probe installers in
 * the scenes write their tag and frame into a shared static log, and the fixture notes the frames
 * of the game init signals. TearDown lets go of those services before the engine goes.
 */
#pragma once
// A headless run with the shipped project context (signals, the project window layer, the black
// screen, the scene loading manager) and the flow fixture scenes, whose "[GAME CONTEXT]" installs a
// probe that records when it ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/scene_loading/scene_loading_manager.hpp"
#include "di/container.hpp"
#include "di/engine_context.hpp"
#include "di/installer.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "game/combat/signals/general_signals.hpp"
#include "game/screens/black_screen/black_screen.hpp"
#include "support/level_services.hpp"
#include "tween/tween.hpp"

namespace flow_test {

struct ProbeLog {
  std::vector<std::pair<std::string, int64_t>> runs;  // tag, frame
};
// One log for the whole program: it outlives each engine, so SetUp has to empty it.
inline ProbeLog& probes() {
  static ProbeLog p;
  return p;
}

class FlowProbeInstaller : public di::Installer {
 public:
  std::string tag;
  void read(const engine::FieldReader& r) override { r("tag", tag); }
  void install(di::Container&) override {
    // Throws before anything is noted, so a failed install leaves no entry in the log.
    if (tag == "fail") throw std::runtime_error("[FlowProbeInstaller] asked to fail");
    probes().runs.emplace_back(tag, engine::Time::frameCount());
  }
};

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::setEcho(false);
    probes().runs.clear();
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.fixedStep = true;
    cfg.step = 1.0 / 60.0;
    cfg.seed = 3;
    // never the player's own folder: the project context saves progress
    cfg.appFolder = std::filesystem::temp_directory_path() / ("bulwark_test_" + std::to_string(::getpid()));
    engine_ = std::make_unique<engine::Engine>(cfg);
    testing_support::registerLevelSceneTypes();
    auto& installers = di::InstallerRegistry::instance();
    // The registry is a singleton that lasts beyond one test, so the installer is added only the
    // first time.
    if (!installers.has("FlowProbeInstaller")) installers.add<FlowProbeInstaller>("FlowProbeInstaller");
    tween::install();
    engine_->scenes().loadScene("TestFlowA");
    project_ = &di::ProjectContext::ensure();
    manager = project_->container().resolve<game::scene_loading::SceneLoadingManager>();
    bus = project_->container().resolve<di::SignalBus>();
    blackScreen = project_->container().resolve<runtime::game::ui::windows::BlackScreenView>();
    bus->subscribe<signals::SignalGameInit>([this](const signals::SignalGameInit&) {
         // The handler writes to a member through this, so the subscription is tied to the fixture
         // and disposed of at the start of TearDown.
         gameInits.push_back(engine::Time::frameCount());
       }).addTo(subscriptions_);
  }
  void TearDown() override {
    // Subscriptions and shared services are released while the engine still exists; the save
    // folder is deleted only after the engine is gone and can't write to it.
    subscriptions_.dispose();
    manager.reset();
    bus.reset();
    blackScreen.reset();
    engine_.reset();
    engine::log::setEcho(true);
    std::error_code ec;
    // The path must be built exactly as in SetUp. The error code form doesn't throw if the folder
    // was never made.
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("bulwark_test_" + std::to_string(::getpid())), ec);
  }
  static int64_t frame() { return engine::Time::frameCount(); }
  void frames(int n) { engine_->runFrames(n); }
  // Runs frames until the manager is free again; false when it never gets there.
  bool finishChange(int maxFrames = 400) {
    // At the fixed step of 1/60 s the default 400 frames are about 6.7 s of game time.
    return engine_->runUntil([this] { return !manager->IsLoading(); }, maxFrames);
  }
  bool blackScreenShown() const { return blackScreen->object().activeInHierarchy(); }
  std::vector<std::string> loadedSceneNames() const {
    std::vector<std::string> names;
    for (auto* s : engine_->scenes().loadedScenes()) names.push_back(s->name());
    return names;
  }

  std::unique_ptr<engine::Engine> engine_;
  di::EngineContext* project_ = nullptr;
  std::shared_ptr<game::scene_loading::SceneLoadingManager> manager;
  std::shared_ptr<di::SignalBus> bus;
  std::shared_ptr<runtime::game::ui::windows::BlackScreenView> blackScreen;
  std::vector<int64_t> gameInits;
  rx::CompositeDisposable subscriptions_;
  engine::LogCapture logs;
};

}  // namespace flow_test
