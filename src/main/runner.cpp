#include "main/runner.hpp"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/audio_device.hpp"
#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/object_store.hpp"
#include "di/scene_context.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/render/desktop.hpp"
#include "main/game_types.hpp"
#include "services/vibrator.hpp"

namespace bulwark {

namespace {
constexpr int kDemoFrames = 180;
constexpr const char* kStartScene = "Sandbox";

// Window runs step at the fixed step too (the desktop loop paces the steps), so every run repeats.
engine::EngineConfig configFrom(const Options& o) {
  engine::EngineConfig c;
  if (!o.assetsDir.empty()) c.assets = o.assetsDir;
  if (!o.dataDir.empty()) c.appFolder = o.dataDir;
  c.seed = o.seed;
  c.fixedStep = true;
  return c;
}

// A level scene asked for by name starts its game context, as the scene loading chain will.
void runLevelContext() {
  di::SceneContext* game = di::SceneContext::find("[GAME CONTEXT]");
  if (game && !game->running()) game->run();
}

// Loads the start (or asked) scene; false with the error printed.
bool loadStartScene(engine::Engine& eng, const std::string& name) {
  try {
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

std::string jsonReport(const std::string& scene, engine::Engine& eng) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "{\"frames\": %lld, \"scene\": \"%s\", \"objects\": %zu, \"levels\": []}",
                static_cast<long long>(engine::Time::frameCount()), scene.c_str(), eng.objects().count());
  return buf;
}

void report(const Options& o, const std::string& scene, engine::Engine& eng, const char* how) {
  size_t objects = eng.objects().count();
  if (o.report == "json") {
    std::printf("%s\n", jsonReport(scene, eng).c_str());
  } else {
    std::printf("bulwark: ran scene '%s' %s for %lld frames (%.2f s of game time), %zu objects\n", scene.c_str(), how,
                static_cast<long long>(engine::Time::frameCount()), engine::Time::time(), objects);
  }
}

int runHeadless(const Options& o, int frames, const RunHooks& hooks) {
  engine::Engine eng(configFrom(o));
  registerGameTypes();
  if (hooks.started) hooks.started(eng);
  std::string scene = o.scene.empty() ? kStartScene : o.scene;
  if (!loadStartScene(eng, scene)) return 1;
  eng.runFrames(frames);
  if (hooks.finished) hooks.finished(jsonReport(scene, eng));
  report(o, scene, eng, "headless");
  return 0;
}

int runWindowed(const Options& o, const RunHooks& hooks) {
  bool driven = o.frames.has_value() || !o.screenshot.empty();
  // No display: render offscreen (frames/screenshot only; a plain start never gets here).
  engine::render::chooseVideoDriver(!engine::render::displayAvailable());
  engine::Engine eng(configFrom(o));
  registerGameTypes();
  if (hooks.started) hooks.started(eng);
  std::string scene = o.scene.empty() ? kStartScene : o.scene;
  if (!loadStartScene(eng, scene)) return 1;
  engine::audio::AudioDevice::open();
  services::Vibrator::enableDevice(true);
  engine::render::DesktopOptions d;
  d.frames = o.frames.value_or(0);
  if (!o.screenshot.empty() && d.frames == 0) d.frames = engine::render::DesktopOptions::kScreenshotFrames;
  d.screenshotPath = o.screenshot;
  d.debugDraw = o.debugDraw;
  d.badge = hooks.badge;
  int code = engine::render::runDesktop(eng, d);
  if (code == 0 && hooks.finished) hooks.finished(jsonReport(scene, eng));
  services::Vibrator::shutdown();
  engine::audio::AudioDevice::close();
  if (code == 0 && (driven || !o.report.empty())) report(o, scene, eng, "in a window");
  return code;
}
}  // namespace

std::string startScene(const Options& o) { return o.scene.empty() ? kStartScene : o.scene; }

int run(const Options& o, const RunHooks& hooks) {
  if (o.headless) return runHeadless(o, o.frames.value_or(o.scene.empty() ? kDemoFrames : 0), hooks);
  bool driven = o.frames.has_value() || !o.screenshot.empty();
  if (!engine::render::displayAvailable() && !driven) {
    std::printf("bulwark: no display found; running the headless demo instead\n");
    return runHeadless(o, kDemoFrames, hooks);
  }
  return runWindowed(o, hooks);
}

}  // namespace bulwark
