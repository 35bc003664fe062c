/*
 * Chooses what to load from the splash screen and wires the main menu. The splash takes the first
 * that applies: a requested scene, a level left in the middle that the player agrees to resume, or
 * the saved level. initialize and OnShow may come in either order; the one that finds both an
 * offer and a visible splash asks the question, and Answer starts the load. The main menu's
 * handlers open windows, load a level or quit.
 */
#include "game/screens/menus/menus.hpp"

#include <filesystem>

#include "ecs/core/event_components.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/app.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/screens/armory/armory_window.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/settings/settings_window.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/selectable_mapper.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace runtime::game::ui::windows {

using simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable;

SplashScreenViewController::SplashScreenViewController(
    std::shared_ptr<PlayerDataService> commonPlayerData,
    std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager,
    std::shared_ptr<GameStateService> gameState, std::shared_ptr<ecs::save::ResumeGate> resumeGate, std::shared_ptr<di::SignalBus> signalBus,
    std::shared_ptr<ConsentPopUpTarget> consent)
    : _commonPlayerData(std::move(commonPlayerData)),
      _sceneLoadingManager(std::move(sceneLoadingManager)),
      _gameState(std::move(gameState)),
      _resumeGate(std::move(resumeGate)),
      _signalBus(std::move(signalBus)),
      _consent(std::move(consent)) {}

// A function-local static handed out by reference, so callers make a request by writing to it.
// Empty means no request.
std::string& SplashScreenViewController::RequestedScene() {
  static std::string scene;
  return scene;
}

void SplashScreenViewController::initialize() {
  // A request wins over the snapshot and the saved level, and no question is asked.
  if (!RequestedScene().empty()) {
    _sceneLoadingManager->LoadScene(RequestedScene());
    return;
  }
  _offered = ResumableLevel();
  if (!_offered) {
    LoadSavedLevel();
    return;
  }
  // The question goes over the splash, so it waits for the splash to show.
  if (IsActive()) Ask();
}

void SplashScreenViewController::OnShow() {
  if (_offered && !_asked) Ask();
}

// A missing service or an empty snapshot gives nullopt quietly; one that fails a check below is
// also logged and refused. The first failed check gives the reason, and the order matters: *level
// is read after the branch that catches an unknown name.
std::optional<app::EScene> SplashScreenViewController::ResumableLevel() {
  if (!_gameState || !_resumeGate || !_signalBus || !_consent) return std::nullopt;
  const GameState& state = _gameState->GetData();
  if (state.SaveState.empty()) return std::nullopt;
  std::string why;
  const std::string scene = state.Scene.value_or("");
  const std::optional<app::EScene> level = app::SceneFromName(scene);
  // Passing ec picks the overload that doesn't throw; a file error then counts as no scene.
  std::error_code ec;
  if (state.Version > GameState::CURRENT_VERSION)
    why = "it was written in format " + std::to_string(state.Version) + ", this build reads up to " +
          std::to_string(GameState::CURRENT_VERSION);
  else if (!level || !app::IsLevelScene(*level))
    why = scene.empty() ? "it names no level" : "\"" + scene + "\" is no level";
  else if (*level != _commonPlayerData->GetData().Level)
    // A level in the middle is always the saved one; any other was left behind (progress dropped).
    why = "it was taken in " + scene + ", the level to play is " +
          std::string(app::SceneName(_commonPlayerData->GetData().Level));
  else if (!std::filesystem::is_regular_file(engine::assets().root() / "scenes" / (scene + ".json"), ec))
    why = "the level \"" + scene + "\" has no scene";
  if (why.empty()) return level;
  engine::log::error("[SplashScreenViewController] Can't resume the level left in the middle: " + why +
                     "; playing the saved level afresh");
  _gameState->Refuse(why);
  return std::nullopt;
}

void SplashScreenViewController::Ask() {
  // Set first, so that a later OnShow doesn't ask again.
  _asked = true;
  std::string title = RESUME_QUESTION;
  const std::string name(app::SceneName(*_offered));
  // Expects {0} in the question and a name shaped like Level_02: five characters, a space in place
  // of the sixth, then the rest. Without {0}, find gives npos and replace throws.
  title.replace(title.find("{0}"), 3, name.substr(0, 5) + " " + name.substr(6));  // "Level 02"
  UiExtensions::OpenQuestionPopUp(*_signalBus, title, [this](bool yes) { Answer(yes); });
}

void SplashScreenViewController::Answer(bool resume) {
  // An answer that comes once a load is under way is dropped.
  if (_sceneLoadingManager->IsLoading()) return;
  if (!resume) {
    // Restart: the snapshot is removed and the saved level plays afresh.
    _gameState->Remove();
    LoadSavedLevel();
    return;
  }
  const app::EScene level = *_offered;
  // Allowed by name before the load starts, so the permission is in place when the scene comes up.
  _resumeGate->Allow(std::string(app::SceneName(level)));
  _commonPlayerData->GetData().Level = level;
  _sceneLoadingManager->LoadScene(level);
}

// Turns the saved level into one that can be loaded: Level_02 needs scenes/Level_02.json under the
// asset root, or Level_01 is played. The level in memory is changed to match, but isn't saved
// here.
void SplashScreenViewController::LoadSavedLevel() {
  app::EScene level = PlayableLevel(_commonPlayerData->GetData().Level, "SplashScreenViewController");
  std::error_code ec;
  const auto file = engine::assets().root() / "scenes" / (std::string(app::SceneName(level)) + ".json");
  if (!std::filesystem::is_regular_file(file, ec)) {
    engine::log::warning("[SplashScreenViewController] The saved level " + std::string(app::SceneName(level)) +
                         " has no scene; playing Level_01");
    level = app::EScene::Level_01;
  }
  // What is played is what the HUD names and the level complete screen advances from.
  _commonPlayerData->GetData().Level = level;
  _sceneLoadingManager->LoadScene(level);
}

MainMenuViewController::MainMenuViewController(
    std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager,
    std::shared_ptr<di::SignalBus> signalBus)
    : _sceneLoadingManager(std::move(sceneLoadingManager)), _signalBus(std::move(signalBus)) {}

void MainMenuViewController::initialize() {
  MainMenuView* v = GetView();
  if (!v) return;
  if (v->PlayGame) OnClickAsObservable(*v->PlayGame).subscribe([this] { OnPlayGame(); }).addTo(*v->PlayGame);
  if (v->Settings) OnClickAsObservable(*v->Settings).subscribe([this] { OnSettings(); }).addTo(*v->Settings);
  if (v->Armory) OnClickAsObservable(*v->Armory).subscribe([this] { OnArmory(); }).addTo(*v->Armory);
  if (v->Exit) OnClickAsObservable(*v->Exit).subscribe([this] { Exit(); }).addTo(*v->Exit);
}

void MainMenuViewController::OnArmory() {
  // Ignored while the menu is inactive or a scene is loading; the bus may be null, so it is tested
  // too.
  if (!IsActive() || !_signalBus || _sceneLoadingManager->IsLoading()) return;
  simple_ui::signals::SignalExtensions::OpenWindow<ArmoryWindow>(*_signalBus, simple_ui::EWindowLayer::Local);
}

void MainMenuViewController::OnSettings() {
  if (!IsActive() || !_signalBus || _sceneLoadingManager->IsLoading()) return;
  simple_ui::signals::SignalExtensions::OpenWindow<SettingsWindow>(*_signalBus, simple_ui::EWindowLayer::Local);
}

// Null when the view or its PlayGame button is missing, which AddControllers tests before
// registering.
engine::ui::Selectable* MainMenuViewController::DefaultSelectable() {
  MainMenuView* v = GetView();
  return v ? v->PlayGame : nullptr;
}

// Loads Level_01 whatever level is saved.
void MainMenuViewController::OnPlayGame() { _sceneLoadingManager->LoadScene(app::EScene::Level_01); }

void MainMenuViewController::Exit() { engine::Application::quit(); }

void MainMenuWindow::AddControllers() {
  std::shared_ptr<simple_ui::abstracts::IUiController> controller;
  // Added first, as the default button comes from this controller's view. The out parameter has
  // the interface type, so a cast is needed to reach DefaultSelectable; the mapper is optional.
  AddController<MainMenuViewController>(controller);
  auto menu = std::dynamic_pointer_cast<MainMenuViewController>(controller);
  if (auto mapper = _container->tryResolve<simple_ui::selectables::ISelectableMapper>(); mapper && menu && menu->DefaultSelectable())
    mapper->Register(Name(), menu->DefaultSelectable());
}

void StartToPlayController::OnStart() {
  entities::Entity knight = ecs::utils::EcsExtensions::GetEntity<ecs::game::components::PlayerComponent>(*_world);
  if (!knight.isAlive()) {
    engine::log::warning("[StartToPlayController] No knight to start");
    return;
  }
  // The result is unused: the call is made for its effect on the entity, so the knight must be
  // alive.
  knight.get<ecs::game::components::EventLevelStartComponent>();
}

}  // namespace runtime::game::ui::windows
