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
#include "game/screens/settings/settings_window.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/selectable_mapper.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace runtime::game::ui::windows {

using simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable;

SplashScreenViewController::SplashScreenViewController(
    std::shared_ptr<PlayerDataService> commonPlayerData,
    std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager)
    : _commonPlayerData(std::move(commonPlayerData)), _sceneLoadingManager(std::move(sceneLoadingManager)) {}

std::string& SplashScreenViewController::RequestedScene() {
  static std::string scene;
  return scene;
}

void SplashScreenViewController::initialize() {
  if (!RequestedScene().empty()) {
    _sceneLoadingManager->LoadScene(RequestedScene());
    return;
  }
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
  if (!IsActive() || !_signalBus || _sceneLoadingManager->IsLoading()) return;
  simple_ui::signals::SignalExtensions::OpenWindow<ArmoryWindow>(*_signalBus, simple_ui::EWindowLayer::Local);
}

void MainMenuViewController::OnSettings() {
  if (!IsActive() || !_signalBus || _sceneLoadingManager->IsLoading()) return;
  simple_ui::signals::SignalExtensions::OpenWindow<SettingsWindow>(*_signalBus, simple_ui::EWindowLayer::Local);
}

engine::ui::Selectable* MainMenuViewController::DefaultSelectable() {
  MainMenuView* v = GetView();
  return v ? v->PlayGame : nullptr;
}

void MainMenuViewController::OnPlayGame() { _sceneLoadingManager->LoadScene(app::EScene::Level_01); }

void MainMenuViewController::Exit() { engine::Application::quit(); }

void MainMenuWindow::AddControllers() {
  std::shared_ptr<simple_ui::abstracts::IUiController> controller;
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
  knight.get<ecs::game::components::EventLevelStartComponent>();
}

}  // namespace runtime::game::ui::windows
