/*
 * Sets up, drives and tears down one engine at a time, with the live instance held in a file-wide
 * pointer that the free accessors go through. Construction resets shared time, random, input and
 * screen state, creates the stores, then registers the work of each frame phase on the loop. After
 * that, running a frame means advancing time and running those phases. Teardown announces itself
 * first, then empties scenes before objects.
 */
#include "engine/core/engine.hpp"

#include <unistd.h>

#include <stdexcept>

#include "engine/core/app.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"

#ifndef BULWARK_SOURCE_ASSETS
#define BULWARK_SOURCE_ASSETS ""
#endif

namespace engine {

namespace {
Engine* currentEngine = nullptr;

// The scene list is gathered anew for each phase that asks. The don't-destroy scene goes last, and
// it is pushed onto a local list.
std::vector<Scene*> updateOrder(SceneManager& sm) {
  auto scenes = sm.loadedScenes();
  scenes.push_back(&sm.dontDestroyOnLoadScene());
  return scenes;
}
}  // namespace

std::filesystem::path Engine::defaultAssetsFolder() {
  namespace fs = std::filesystem;
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("BULWARK_ASSETS"); env && *env) return env;
  // With an error code, a failed link read doesn't throw; the search then falls through to the
  // compiled-in folder.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Installed: <prefix>/bin/bulwark -> <prefix>/share/bulwark/assets; build tree: walk up to the sources.
    fs::path dir = exe.parent_path();
    if (fs::is_directory(dir.parent_path() / "share" / "bulwark" / "assets"))
      return dir.parent_path() / "share" / "bulwark" / "assets";
    // For an executable in /work/build/bin this tries /work/build/bin, /work/build, then /work,
    // and stops before the root.
    for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path())
      if (fs::is_regular_file(p / "assets" / "scenes" / "Sandbox.json")) return p / "assets";
  }
  return BULWARK_SOURCE_ASSETS;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  // Checked before anything is touched, so a refused second engine leaves the running one and its
  // shared state intact.
  if (currentEngine) throw std::logic_error("[Engine] Only one engine may exist at a time");
  currentEngine = this;
  registerCoreTypes();
  if (!config_.appFolder.empty()) Application::setAppFolder(config_.appFolder);
  Application::clearQuit();

  auto& t = Time::state();
  // Time is process-wide, so values left by an earlier engine are wiped before this configuration
  // is applied and the clock starts.
  t = Time::State{};
  t.fixed = config_.fixedStep;
  t.step = config_.step;
  t.startClock();
  Random::seed(config_.seed);
  Input::reset();
  Screen::setSize(config_.width, config_.height);

  objects_ = std::make_unique<ObjectStore>();
  scenes_ = std::make_unique<SceneManager>();
  assets_ = std::make_unique<AssetStore>();
  assets_->setRoot(config_.assets.empty() ? defaultAssetsFolder() : config_.assets);

  // These callbacks capture this engine and reach the stores through its members, which is one
  // reason the engine can't be copied.
  loop_.add(Phase::Input, 0, [] { Input::applyQueued(); }, "input");
  loop_.add(Phase::Update, 0, [this] { objects_->updateAll(updateOrder(*scenes_)); }, "behaviours.update");
  loop_.add(Phase::LateUpdate, 0, [this] { objects_->lateUpdateAll(updateOrder(*scenes_)); }, "behaviours.lateUpdate");
  loop_.add(Phase::EndOfFrame, 0, [this] { objects_->flushDestroyed(); }, "destroy");
  loop_.add(Phase::EndOfFrame, 100, [this] { scenes_->endOfFrame(); }, "scenes");
}

Engine::~Engine() {
  try {
    shuttingDown.invoke();
  } catch (const std::exception& e) {
    log::error(std::string("[Engine] Exception during shutdown: ") + e.what());
  }
  // The current-engine pointer stays set until both stores are gone, so code run by their teardown
  // can still reach the engine. Assets are released later, with the remaining members.
  scenes_->unloadAll();
  objects_->destroyAll();
  scenes_.reset();
  objects_.reset();
  currentEngine = nullptr;
}

Engine& Engine::current() {
  if (!currentEngine) throw std::logic_error("[Engine] No engine exists");
  return *currentEngine;
}
bool Engine::exists() { return currentEngine != nullptr; }

void Engine::runFrame() { runFrame(config_.step); }

void Engine::runFrame(double realDeltaSeconds) {
  Time::state().advance(realDeltaSeconds);
  loop_.runAll();
}

void Engine::runFrames(int count) {
  // Quit is tested before each frame, so the frame that requests it still completes.
  for (int i = 0; i < count && !Application::quitRequested(); ++i) runFrame();
}

// With maxFrames at 0 nothing runs, `done` is never asked and the result is false. A quit request
// doesn't end this loop.
bool Engine::runUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    runFrame();
    if (done()) return true;
  }
  return false;
}

SceneManager& scenes() { return Engine::current().scenes(); }
AssetStore& assets() { return Engine::current().assets(); }

}  // namespace engine
