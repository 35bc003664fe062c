#include "main/runner.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/audio/audio_device.hpp"
#include "engine/core/app.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/object_store.hpp"
#include "di/scene_context.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/render/desktop.hpp"
#include "app/scene_loading/i_scene_loading_manager.hpp"
#include "di/container.hpp"
#include "di/engine_context.hpp"
#include "game/screens/menus/menus.hpp"
#include "persistence/escene.hpp"
#include "main/game_types.hpp"
#include "services/vibrator.hpp"

namespace bulwark {

namespace {
constexpr int kDemoFrames = 180;
constexpr const char* kStartScene = "SplashScene";
// A scene asked for through the splash is reached within this many frames, or the start failed.
constexpr int kSplashFrames = 1200;

engine::EngineConfig configFrom(const Options& o, bool fixedStep) {
  engine::EngineConfig c;
  if (!o.assetsDir.empty()) c.assets = o.assetsDir;
  if (!o.dataDir.empty()) c.appFolder = o.dataDir;
  c.seed = o.seed;
  c.fixedStep = fixedStep;
  return c;
}

// A level or menu scene asked for by name starts its context, as the scene loading chain would.
void runLevelContext() {
  for (const char* name : {"[GAME CONTEXT]", "[MENU CONTEXT]"}) {
    di::SceneContext* context = di::SceneContext::find(name);
    if (context && !context->running()) context->run();
  }
}

// The menu and the levels are reached as a player reaches them: the splash asks for them.
// A scene without its file goes the direct way, which reports the load error.
bool startsAtSplash(const std::string& name) {
  auto scene = app::SceneFromName(name);
  std::error_code ec;
  return scene && *scene != app::EScene::LoadingScene &&
         std::filesystem::is_regular_file(engine::assets().root() / "scenes" / (name + ".json"), ec);
}

// The scene is in and its context runs: the loading chain is over.
bool sceneReached(engine::Engine& eng, const std::string& name) {
  di::EngineContext* project = di::ProjectContext::current();
  auto manager = project ? project->container().tryResolve<game::scene_loading::ISceneLoadingManager>() : nullptr;
  if (!manager || manager->IsLoading()) return false;
  for (auto* s : eng.scenes().loadedScenes())
    if (s->name() == name) return true;
  return false;
}

// Loads the start (or asked) scene; false with the error printed.
bool loadStartScene(engine::Engine& eng, const std::string& name) {
  try {
    if (startsAtSplash(name)) {
      using runtime::game::ui::windows::SplashScreenViewController;
      SplashScreenViewController::RequestedScene() = name == kStartScene ? std::string() : name;
      eng.scenes().loadScene(kStartScene);
      if (name != kStartScene && !eng.runUntil([&] { return sceneReached(eng, name); }, kSplashFrames)) {
        std::fprintf(stderr, "error: can't start scene '%s': the splash did not reach it\n", name.c_str());
        return false;
      }
      return true;
    }
    eng.scenes().loadScene(name);
    runLevelContext();
    return true;
  } catch (const engine::LoadError& e) {
    std::fprintf(stderr, "error: can't load scene '%s': %s\n", name.c_str(), e.what());
    return false;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: can't start scene '%s': %s\n", name.c_str(), e.what());
    return false;
  }
}

void report(const Options& o, const std::string& scene, engine::Engine& eng, const char* how) {
  size_t objects = eng.objects().count();
  if (o.report == "json") {
    std::printf("{\"frames\": %lld, \"scene\": \"%s\", \"objects\": %zu, \"levels\": []}\n",
                static_cast<long long>(engine::Time::frameCount()), scene.c_str(), objects);
  } else {
    std::printf("bulwark: ran scene '%s' %s for %lld frames (%.2f s of game time), %zu objects\n", scene.c_str(), how,
                static_cast<long long>(engine::Time::frameCount()), engine::Time::time(), objects);
  }
}

int runHeadless(const Options& o, int frames) {
  engine::Engine eng(configFrom(o, true));
  registerGameTypes();
  std::string scene = o.scene.empty() ? kStartScene : o.scene;
  if (!loadStartScene(eng, scene)) return 1;
  eng.runFrames(frames);
  report(o, scene, eng, "headless");
  return 0;
}

int runWindowed(const Options& o) {
  bool driven = o.frames.has_value() || !o.screenshot.empty();
  // No display: render offscreen (frames/screenshot only; a plain start never gets here).
  engine::render::chooseVideoDriver(!engine::render::displayAvailable());
  engine::Engine eng(configFrom(o, driven));
  registerGameTypes();
  std::string scene = o.scene.empty() ? kStartScene : o.scene;
  if (!loadStartScene(eng, scene)) return 1;
  engine::audio::AudioDevice::open();
  services::Vibrator::enableDevice(true);
  engine::render::DesktopOptions d;
  d.frames = o.frames.value_or(0);
  if (!o.screenshot.empty() && d.frames == 0) d.frames = engine::render::DesktopOptions::kScreenshotFrames;
  d.screenshotPath = o.screenshot;
  d.debugDraw = o.debugDraw;
  int code = engine::render::runDesktop(eng, d);
  services::Vibrator::shutdown();
  engine::audio::AudioDevice::close();
  if (code == 0 && (driven || !o.report.empty())) report(o, scene, eng, "in a window");
  return code;
}
}  // namespace

int run(const Options& o) {
  if (o.headless) return runHeadless(o, o.frames.value_or(o.scene.empty() ? kDemoFrames : 0));
  bool driven = o.frames.has_value() || !o.screenshot.empty();
  if (!engine::render::displayAvailable() && !driven) {
    std::printf("bulwark: no display found; running the headless demo instead\n");
    return runHeadless(o, kDemoFrames);
  }
  return runWindowed(o);
}

}  // namespace bulwark
