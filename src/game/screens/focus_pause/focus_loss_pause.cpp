/*
 * Listens for the window losing focus and asks for the in-game menu if the level is really being
 * played. The checks go from cheap to specific: focus and scene loading first, then the stage in
 * the world, then which window is on top. Regaining focus does nothing, so the player closes the
 * menu.
 */
#include "game/screens/focus_pause/focus_loss_pause.hpp"

#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/screen.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "game/screens/in_game_menu/in_game_menu.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace runtime::game::ui {

using ecs::game::components::EGameStage;
using ecs::game::components::GameStageComponent;

// The windows controller is kept weakly, so this object does not extend its life.
FocusLossPause::FocusLossPause(std::shared_ptr<entities::World> world, std::shared_ptr<di::SignalBus> signalBus,
                               std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager,
                               std::shared_ptr<simple_ui::WindowsController> windows)
    : _world(std::move(world)),
      _signalBus(std::move(signalBus)),
      _sceneLoadingManager(std::move(sceneLoadingManager)),
      _windows(windows) {}

void FocusLossPause::initialize() {
  // A negative id means not subscribed, so a second initialize adds no second listener.
  if (_subscription < 0)
    _subscription = engine::Screen::focusChanged().subscribe([this](bool focused) { OnFocusChanged(focused); });
}

void FocusLossPause::dispose() {
  // The listener captures this, so it must go before the object does. Resetting the id lets the
  // destructor call dispose again without harm.
  if (_subscription >= 0) engine::Screen::focusChanged().unsubscribe(_subscription);
  _subscription = -1;
}

void FocusLossPause::OnFocusChanged(bool focused) {
  if (focused || _sceneLoadingManager->IsLoading()) return;
  entities::Entity stage = ecs::utils::EcsExtensions::GetGameStage(*_world);
  // The entity must be alive before its component is read.
  if (!stage.isAlive() || stage.get<GameStageComponent>().Value != EGameStage::Play) return;
  // Only over the HUD: a pop-up or any other window on top already holds the player's attention.
  auto windows = _windows.lock();
  if (!windows || windows->Windows().empty() ||
      !dynamic_cast<windows::GameHudWindow*>(windows->Windows().back().get()))
    return;
  simple_ui::signals::SignalExtensions::OpenWindow<windows::InGameMenuWindow>(*_signalBus,
                                                                              simple_ui::EWindowLayer::Local);
}

}  // namespace runtime::game::ui
