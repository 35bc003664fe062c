#pragma once
// The in-game menu: pauses the level, offers Continue and Restart. A back request counts as Continue,
// so the level never stays paused behind a closed menu; the menu never moves a level that has ended.
#include <memory>
#include <string>

#include "app/scene_loading/i_scene_loading_manager.hpp"
#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "ecs/services/pause_service.hpp"
#include "entities/world.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/abstracts/window.hpp"

namespace simple_ui::selectables {
class CustomButton;
}

namespace runtime::game::ui::windows {

class InGameMenuView : public simple_ui::abstracts::UiView {
 public:
  simple_ui::selectables::CustomButton* Continue = nullptr;
  simple_ui::selectables::CustomButton* Restart = nullptr;
  simple_ui::selectables::CustomButton* Settings = nullptr;
};

class InGameMenuController : public simple_ui::abstracts::UiController<InGameMenuView>,
                             public di::IInitializable,
                             public simple_ui::abstracts::ICheckWindowBack {
 public:
  using Inject = di::Inject<::game::scene_loading::ISceneLoadingManager, entities::World, di::SignalBus,
                            ecs::services::IPauseService>;
  InGameMenuController(std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager,
                       std::shared_ptr<entities::World> world, std::shared_ptr<di::SignalBus> signalBus,
                       std::shared_ptr<ecs::services::IPauseService> pauseService);
  void initialize() override;
  void OnContinue();
  void OnRestart();
  // Opens the settings over the menu; closing them comes back here, still paused.
  void OnSettings();
  // Back closes the menu as Continue does: the level plays on.
  bool HasBack() override;

 protected:
  void OnShow() override;

 private:
  void Resume();
  std::shared_ptr<::game::scene_loading::ISceneLoadingManager> _sceneLoadingManager;
  std::shared_ptr<entities::World> _world;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<ecs::services::IPauseService> _pauseService;
};

class InGameMenuWindow : public simple_ui::abstracts::WindowBase {
 public:
  const std::string& Name() const override {
    static const std::string name = "InGameMenu";
    return name;
  }

 protected:
  void AddControllers() override { AddController<InGameMenuController>(); }
};

}  // namespace runtime::game::ui::windows
