#include "main/runner.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "app/autoplay/autoplay_run.hpp"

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
// The bot starts where a player does: the splash, which goes on to the saved level.
constexpr const char* kAutoplayStartScene = kStartScene;
constexpr int kStalledExit = 3;

// Window runs step at the fixed step too (the desktop loop paces the steps), so every run repeats.
engine::EngineConfig configFrom(const Options& o) {
  engine::EngineConfig c;
  if (!o.assetsDir.empty()) c.assets = o.assetsDir;
  if (!o.dataDir.empty()) c.appFolder = o.dataDir;
  c.seed = o.seed;
  c.fixedStep = true;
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

// Loads the start (or asked) scene; false with the error printed. Through the splash, waits for the
// asked scene unless the caller runs the frames itself (the bot watches from the splash on).
bool loadStartScene(engine::Engine& eng, const std::string& name, bool waitForScene = true) {
  try {
    if (startsAtSplash(name)) {
      using runtime::game::ui::windows::SplashScreenViewController;
      SplashScreenViewController::RequestedScene() = name == kStartScene ? std::string() : name;
      eng.scenes().loadScene(kStartScene);
      if (waitForScene && name != kStartScene && !eng.runUntil([&] { return sceneReached(eng, name); }, kSplashFrames)) {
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
  std::string scene = startScene(o);
  if (!loadStartScene(eng, scene)) return 1;
  eng.runFrames(frames);
  if (hooks.finished) hooks.finished(jsonReport(scene, eng));
  report(o, scene, eng, "headless");
  return 0;
}

app::autoplay::AutoplaySettings botSettings(const Options& o) {
  app::autoplay::AutoplaySettings s;
  s.skill = app::autoplay::ParseBotSkill(o.bot).value_or(app::autoplay::BotSkill::Perfect);
  s.levels = o.levels;
  s.noise = o.noise;
  s.seed = o.seed.value_or(0);
  return s;
}

// Plays headless with the bot; the report is the last line on standard output.
int runAutoplay(const Options& o, const RunHooks& hooks) {
  engine::Engine eng(configFrom(o));
  registerGameTypes();
  if (hooks.started) hooks.started(eng);
  std::string scene = startScene(o);
  // The bot or the desktop runs the splash on to the asked scene in its own frames.
  if (!loadStartScene(eng, scene, false)) return 1;
  std::optional<int64_t> cap;
  if (o.frames) cap = *o.frames;
  if (hooks.exactFrames) cap = *hooks.exactFrames;
  app::autoplay::AutoplayRun run = app::autoplay::RunAutoplay(eng, botSettings(o), cap);
  if (hooks.exactFrames) {
    // A playback ends on the recording's last frame, whenever the background saves landed; the
    // report keeps the frames played, as the recording's does.
    while (engine::Time::frameCount() < *hooks.exactFrames && !engine::Application::quitRequested()) eng.runFrame();
  }
  if (hooks.finished) hooks.finished(run.report.ToJson());
  bool stalled = !run.finished && !cap;
  if (stalled)
    std::fprintf(stderr, "[AutoplayBot] No level result within %lld frames of the last; stopped at %s\n",
                 static_cast<long long>(botSettings(o).stallFrames), run.whereabouts.c_str());
  std::fflush(stderr);
  if (o.report == "json") std::printf("%s\n", run.report.ToJson().c_str());
  else std::printf("%s", run.report.ToText().c_str());
  std::fflush(stdout);
  return stalled ? kStalledExit : 0;
}

// No display and nothing asked: the bot plays the first level in a scratch data folder, never the player's.
int runHeadlessPlay(Options o, const RunHooks& hooks) {
  std::printf("bulwark: no display found; the bot plays the first level headless instead\n");
  std::filesystem::path scratch;
  if (o.dataDir.empty()) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "bulwark-play-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "error: can't make a scratch data folder in '%s'\n", pattern.c_str());
      return 1;
    }
    scratch = pattern;
    o.dataDir = scratch.string();
  }
  o.autoplay = true;
  o.levels = 1;
  int code = runAutoplay(o, hooks);
  if (!scratch.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }
  return code;
}

int runWindowed(const Options& o, const RunHooks& hooks) {
  bool driven = o.frames.has_value() || !o.screenshot.empty();
  // No display: render offscreen (frames/screenshot only; a plain start never gets here).
  engine::render::chooseVideoDriver(!engine::render::displayAvailable());
  engine::Engine eng(configFrom(o));
  registerGameTypes();
  if (hooks.started) hooks.started(eng);
  std::string scene = startScene(o);
  // The bot or the desktop runs the splash on to the asked scene in its own frames.
  if (!loadStartScene(eng, scene, false)) return 1;
  engine::audio::AudioDevice::open();
  services::Vibrator::enableDevice(true);
  engine::render::DesktopOptions d;
  d.frames = o.frames.value_or(0);
  if (!o.screenshot.empty() && d.frames == 0) d.frames = engine::render::DesktopOptions::kScreenshotFrames;
  d.screenshotPath = o.screenshot;
  d.debugDraw = o.debugDraw;
  d.badge = hooks.badge;
  // In a window the bot plays through the desktop's own frames and ends the run when it is over.
  std::unique_ptr<app::autoplay::AutoplayBot> bot;
  if (o.autoplay) {
    bot = std::make_unique<app::autoplay::AutoplayBot>(botSettings(o));
    eng.loop().add(engine::Phase::EndOfFrame, 1000, [&bot] {
      if (bot && (bot->Done() || bot->Stalled())) engine::Application::quit();
    }, "autoplay end");
  }
  int code = engine::render::runDesktop(eng, d);
  if (bot) {
    app::autoplay::AutoplayReport r = bot->Report();
    r.frames = engine::Time::frameCount();
    if (code == 0 && hooks.finished) hooks.finished(r.ToJson());
    if (!bot->Done()) std::fprintf(stderr, "[AutoplayBot] Stopped at %s\n", bot->Whereabouts().c_str());
    std::printf("%s\n", o.report == "json" ? r.ToJson().c_str() : r.ToText().c_str());
    bot.reset();
    services::Vibrator::shutdown();
    engine::audio::AudioDevice::close();
    const bool complete = r.levels.size() >= static_cast<size_t>(o.levels);
    return code != 0 ? code : (complete ? 0 : kStalledExit);
  }
  services::Vibrator::shutdown();
  engine::audio::AudioDevice::close();
  if (code == 0 && hooks.finished) hooks.finished(jsonReport(scene, eng));
  if (code == 0 && (driven || !o.report.empty())) report(o, scene, eng, "in a window");
  return code;
}
}  // namespace

std::string startScene(const Options& o) {
  return !o.scene.empty() ? o.scene : o.autoplay ? kAutoplayStartScene : kStartScene;
}

int run(const Options& o, const RunHooks& hooks) {
  if (o.autoplay && (o.headless || !engine::render::displayAvailable())) return runAutoplay(o, hooks);
  if (o.headless) return runHeadless(o, o.frames.value_or(o.scene.empty() ? kDemoFrames : 0), hooks);
  bool driven = o.frames.has_value() || !o.screenshot.empty();
  if (!engine::render::displayAvailable() && !driven) return runHeadlessPlay(o, hooks);
  return runWindowed(o, hooks);
}

}  // namespace bulwark
