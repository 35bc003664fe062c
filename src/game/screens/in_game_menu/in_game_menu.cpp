/*
 * Holds the level while the menu is open and lets it go on closing. OnShow pauses through the
 * service; Continue and back both end in Resume, which sets the stage to Play. Pausing and
 * resuming ask levelEnded first, so a Complete or Lose stage is kept. Once a scene load has begun,
 * Continue, back and Settings do nothing.
 */
#include "game/screens/in_game_menu/in_game_menu.hpp"

#include "ecs/utils/ecs_extensions.hpp"
#include "game/screens/settings/settings_window.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace runtime::game::ui::windows {

using ecs::game::components::EGameStage;
using ecs::game::components::GameStageComponent;
using simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable;

InGameMenuController::InGameMenuController(
    std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager,
    std::shared_ptr<entities::World> world, std::shared_ptr<di::SignalBus> signalBus,
    std::shared_ptr<ecs::services::IPauseService> pauseService)
    : _sceneLoadingManager(std::move(sceneLoadingManager)),
      _world(std::move(world)),
      _signalBus(std::move(signalBus)),
      _pauseService(std::move(pauseService)) {}

// A button missing from the layout is skipped; the others are still wired.
void InGameMenuController::initialize() {
  InGameMenuView* v = GetView();
  if (!v) return;
  if (v->Continue) OnClickAsObservable(*v->Continue).subscribe([this] { OnContinue(); }).addTo(*v->Continue);
  if (v->Restart) OnClickAsObservable(*v->Restart).subscribe([this] { OnRestart(); }).addTo(*v->Restart);
  if (v->Settings) OnClickAsObservable(*v->Settings).subscribe([this] { OnSettings(); }).addTo(*v->Settings);
}

namespace {
bool levelEnded(entities::World& world) {
  entities::Entity stage = ecs::utils::EcsExtensions::GetGameStage(world);
  // No live stage counts as not ended, so pausing and resuming still go ahead.
  if (!stage.isAlive()) return false;
  const EGameStage s = stage.get<GameStageComponent>().Value;
  return s == EGameStage::Complete || s == EGameStage::Lose;
}
}  // namespace

void InGameMenuController::OnShow() {
  if (!levelEnded(*_world)) _pauseService->PauseGame(true);
}

void InGameMenuController::Resume() {
  // Without this test, closing the menu would turn a finished level back to Play.
  if (!levelEnded(*_world)) ecs::utils::EcsExtensions::SetStage(*_world, EGameStage::Play);
}

void InGameMenuController::OnContinue() {
  if (!IsActive() || _sceneLoadingManager->IsLoading()) return;
  // Asks for the window to close; HasBack below answers true instead and sends no such request.
  simple_ui::signals::SignalExtensions::BackWindow(*_signalBus, simple_ui::EWindowLayer::Local);
  Resume();
}

bool InGameMenuController::HasBack() {
  if (_sceneLoadingManager->IsLoading()) return false;  // Restart was pressed: the level is going
  Resume();
  return true;
}

void InGameMenuController::OnRestart() { _sceneLoadingManager->ReloadScene(); }

void InGameMenuController::OnSettings() {
  if (!IsActive() || _sceneLoadingManager->IsLoading()) return;
  simple_ui::signals::SignalExtensions::OpenWindow<SettingsWindow>(*_signalBus, simple_ui::EWindowLayer::Local);
}

}  // namespace runtime::game::ui::windows
