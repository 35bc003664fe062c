#include "main/runner.hpp"

#include <cstdio>
#include <cstdlib>

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"

namespace bulwark {

namespace {
constexpr int kDemoFrames = 180;
constexpr const char* kDemoScene = "Sandbox";

engine::EngineConfig configFrom(const Options& o) {
  engine::EngineConfig c;
  if (!o.assetsDir.empty()) c.assets = o.assetsDir;
  if (!o.dataDir.empty()) c.appFolder = o.dataDir;
  c.seed = o.seed;
  c.fixedStep = true;
  return c;
}

void registerAllTypes() { engine::registerCoreTypes(); }

bool displayPresent() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

int runHeadless(const Options& o, bool demo) {
  engine::Engine eng(configFrom(o));
  registerAllTypes();
  std::string sceneName = o.scene.empty() ? kDemoScene : o.scene;
  int frames = o.frames.value_or(demo ? kDemoFrames : 0);
  try {
    eng.scenes().loadScene(sceneName);
  } catch (const engine::LoadError& e) {
    std::fprintf(stderr, "error: can't load scene '%s': %s\n", sceneName.c_str(), e.what());
    return 1;
  }
  eng.runFrames(frames);
  size_t objects = eng.objects().count();
  if (o.report == "json") {
    std::printf("{\"frames\": %lld, \"scene\": \"%s\", \"objects\": %zu, \"levels\": []}\n",
                static_cast<long long>(engine::Time::frameCount()), sceneName.c_str(), objects);
  } else {
    std::printf("bulwark: ran scene '%s' headless for %lld frames (%.2f s of game time), %zu objects\n",
                sceneName.c_str(), static_cast<long long>(engine::Time::frameCount()), engine::Time::time(), objects);
  }
  return 0;
}
}  // namespace

int run(const Options& o) {
  if (o.headless) return runHeadless(o, o.scene.empty() && !o.frames);
  if (!displayPresent() && o.screenshot.empty() && !o.frames) {
    std::printf("bulwark: no display found; running the headless demo instead\n");
    return runHeadless(o, true);
  }
  // The desktop window lands with the renderer; until then every start runs headless.
  std::printf("bulwark: the desktop window is not available in this build; running headless\n");
  return runHeadless(o, !o.frames);
}

}  // namespace bulwark
