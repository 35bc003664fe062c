/*
 * Changes scenes by building a chain of processes: screen covered, loading scene in, old scene
 * out, new scene in, loading scene out, context run, a short wait, screen uncovered, init signal
 * fired. Refuse turns away a bad or overlapping request before any state changes. The busy flag,
 * the black screen flag and the current processor carry over between calls, and the chain's
 * callbacks update them only while the manager lives and their chain is still the current one.
 */
#include "app/scene_loading/scene_loading_manager.hpp"

#include <filesystem>

#include "app/scene_loading/scene_processes.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "game/combat/signals/general_signals.hpp"
#include "orb_utils/scene_loading/loading_processor.hpp"
#include "orb_utils/scene_loading/processes.hpp"

namespace game::scene_loading {

using namespace orb_utils::scene_loading;

namespace {
constexpr const char* TAG = "[SceneLoadingManager] ";

// The key becomes part of a file path, so separators and dots are kept out: "Level_2" passes,
// "../Level" does not. The cast is needed because isalnum is undefined for negative char values.
bool plainName(const std::string& key) {
  if (key.empty() || key.size() > 64) return false;
  for (char ch : key)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-')) return false;
  return true;
}
}  // namespace

SceneLoadingManager::SceneLoadingManager(std::shared_ptr<di::SignalBus> signalBus) : _signalBus(std::move(signalBus)) {
  // Adopts the scene that is already active, so the first change knows what to unload.
  if (engine::Scene* active = engine::scenes().activeScene()) _currentScene = active->name();
}

SceneLoadingManager::~SceneLoadingManager() = default;

float SceneLoadingManager::GetProgress() const { return _processor ? _processor->Progress() : 0.f; }

// Returns true when the request must not go on, after logging the reason.
bool SceneLoadingManager::Refuse(const std::string& key) const {
  auto refuse = [&key](const std::string& why) {
    engine::log::warning(TAG + std::string("Refused to load \"") + key + "\": " + why);
    return true;
  };
  if (_busy) return refuse("a scene change is already running");
  if (!plainName(key)) return refuse("not a scene name");
  if (key == app::SceneName(app::EScene::SplashScene) || key == LOAD_SCENE)
    return refuse("the game never changes to this scene");
  // With an error code, a file system failure counts as "no scene file" and does not throw.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(engine::assets().root() / "scenes" / (key + ".json"), ec))
    return refuse("no scene file");
  return false;
}

void SceneLoadingManager::LoadScene(app::EScene key) {
  const std::string_view name = app::SceneName(key);
  if (name.empty()) {
    engine::log::warning(TAG + std::string("Refused to load scene value ") +
                         std::to_string(static_cast<int>(key)) + ": not a scene");
    return;
  }
  LoadScene(std::string(name));
}

void SceneLoadingManager::LoadScene(const std::string& key) {
  if (Refuse(key)) return;
  _busy = true;
  // Runs only once the request is accepted, so a refused one leaves the generator alone.
  ecs::utils::UidGenerator::Clear();

  std::weak_ptr<char> life = _life;
  auto processor = std::make_shared<LoadingProcessor>();
  _processor = processor;
  // Still true after a chain that failed before uncovering the screen; the next chain then reuses
  // that black screen.
  const bool reuseBlackScreen = _blackScreenOpen;
  _blackScreenOpen = true;
  // A chain that failed may have left the loading scene in, or its own scene out: this one starts
  // from what is really loaded.
  auto& scenes = engine::scenes();
  const bool loadingSceneLeft = scenes.getSceneByName(LOAD_SCENE) != nullptr;
  const bool currentLoaded = !_currentScene.empty() && _currentScene != LOAD_SCENE && scenes.getSceneByName(_currentScene);
  // The chain's own callbacks hold the processor weakly: it owns them, and a strong hold would keep
  // every finished chain alive.
  std::weak_ptr<LoadingProcessor> self = processor;
  processor->AddProcess(std::make_shared<ProjectWindowBack>(_signalBus, true, reuseBlackScreen));
  if (!loadingSceneLeft)
    processor->AddProcess(std::make_shared<LoadingProcess>(LOAD_SCENE, engine::LoadSceneMode::Additive));
  // Comes after the loading scene is in, so some scene stays loaded, and before the new one, so a
  // reload never holds two copies of the same scene.
  if (currentLoaded) processor->AddProcess(std::make_shared<UnloadProcess>(_currentScene));
  processor->AddProcess(std::make_shared<LoadingProcess>(key, engine::LoadSceneMode::Additive))
      .AddProcess(std::make_shared<UnloadProcess>(LOAD_SCENE))
      .AddProcess(std::make_shared<RunContextProcess>(key == MENU_SCENE ? MENU_CONTEXT : GAME_CONTEXT))
      .AddProcess(std::make_shared<DelayProcess>(WAIT_FRAMES))
      .AddProcess(std::make_shared<ProjectWindowBack>(_signalBus, false, false,
                                                      [this, life, self] {
                                                        // The life test has to come first, since reading
                                                        // _processor needs a living manager. Both flags are
                                                        // reset before the init signal's step, so a listener
                                                        // to that signal can already ask for another change.
                                                        if (life.expired() || _processor != self.lock()) return;
                                                        _blackScreenOpen = false;
                                                        _busy = false;
                                                      }))
      .AddProcess(std::make_shared<SignalFireProcess>(_signalBus, ::signals::SignalGameInit{}));
  // Releases the manager for a new attempt but leaves _blackScreenOpen as it is, since the screen
  // may still be covered.
  processor->OnFailed([this, life, self, key](const IProcess& step, const std::string& reason) {
    engine::log::error(TAG + std::string("Loading \"") + key + "\" failed at " + step.Describe() + ": " + reason);
    if (life.expired() || _processor != self.lock()) return;
    _busy = false;
  });
  processor->DoProcess();
  // Set once the chain is started, not when it succeeds, so after a failure it can name a scene
  // that is not loaded.
  _currentScene = key;
}

}  // namespace game::scene_loading
