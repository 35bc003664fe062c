#pragma once
// The splash (which sends the player on to the saved level at once, or first asks whether to resume
// a level left in the middle), the main menu and the level's start-to-play window.
#include <memory>
#include <string>

#include "app/scene_loading/i_scene_loading_manager.hpp"
#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "ecs/save/game_state.hpp"
#include "ecs/save/resume_gate.hpp"
#include "entities/world.hpp"
#include "game/combat/input/touchpad_view_controller.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "persistence/services/game_state_service.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_element.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/abstracts/window.hpp"

namespace simple_ui::selectables {
class CustomButton;
}

namespace runtime::game::ui::windows {

class SplashScreenView : public simple_ui::abstracts::UiView {};

// Where a snapshot of a level left in the middle waits, the player is asked (through the consent
// pop-up) whether to resume it: yes loads its level, which restores it; no drops it and loads the
// saved level afresh. A snapshot that can't be resumed (of a later format, of no level or of another
// level than the saved one) is refused with an error, kept aside, and never asked about.
class SplashScreenViewController : public simple_ui::abstracts::UiController<SplashScreenView>,
                                   public di::IInitializable {
 public:
  using GameState = runtime::services::game_state::data::GameState;
  using GameStateService = runtime::services::game_state::IGameStateService<GameState>;
  using Inject = di::Inject<PlayerDataService, ::game::scene_loading::ISceneLoadingManager, di::Opt<GameStateService>,
                            di::Opt<ecs::save::ResumeGate>, di::Opt<di::SignalBus>,
                            di::Opt<ConsentPopUpTarget>>;
  SplashScreenViewController(std::shared_ptr<PlayerDataService> commonPlayerData,
                             std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager,
                             std::shared_ptr<GameStateService> gameState = nullptr,
                             std::shared_ptr<ecs::save::ResumeGate> resumeGate = nullptr,
                             std::shared_ptr<di::SignalBus> signalBus = nullptr,
                             std::shared_ptr<ConsentPopUpTarget> consent = nullptr);
  // Loads the saved level (a level that is no level, or whose scene is missing, plays Level_01), or
  // asks about the snapshot first.
  void initialize() override;
  // A scene to load instead of the saved level (the command line's choice); empty: the saved level.
  static std::string& RequestedScene();
  static constexpr const char* RESUME_QUESTION = "Resume {0} where you left it?";

 protected:
  void OnShow() override;

 private:
  // The level of a snapshot that can be resumed; none when there is none (a bad one is refused).
  std::optional<app::EScene> ResumableLevel();
  void Ask();
  void Answer(bool resume);
  void LoadSavedLevel();

  std::shared_ptr<PlayerDataService> _commonPlayerData;
  std::shared_ptr<::game::scene_loading::ISceneLoadingManager> _sceneLoadingManager;
  std::shared_ptr<GameStateService> _gameState;
  std::shared_ptr<ecs::save::ResumeGate> _resumeGate;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<ConsentPopUpTarget> _consent;
  std::optional<app::EScene> _offered;  // the level asked about
  bool _asked = false;
};

class SplashScreenWindow : public simple_ui::abstracts::WindowBase, public simple_ui::abstracts::INoneBack {
 public:
  const std::string& Name() const override {
    static const std::string name = "SplashScreen";
    return name;
  }

 protected:
  void AddControllers() override { AddController<SplashScreenViewController>(); }
};

class MainMenuView : public simple_ui::abstracts::UiView {
 public:
  simple_ui::selectables::CustomButton* PlayGame = nullptr;
  simple_ui::selectables::CustomButton* Settings = nullptr;
  simple_ui::selectables::CustomButton* Armory = nullptr;
  simple_ui::selectables::CustomButton* Exit = nullptr;
};

class MainMenuViewController : public simple_ui::abstracts::UiController<MainMenuView>,
                               public di::IInitializable,
                               public simple_ui::abstracts::IDefaultSelectable {
 public:
  using Inject = di::Inject<::game::scene_loading::ISceneLoadingManager, di::Opt<di::SignalBus>>;
  explicit MainMenuViewController(std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager,
                                  std::shared_ptr<di::SignalBus> signalBus = nullptr);
  void initialize() override;
  engine::ui::Selectable* DefaultSelectable() override;
  void OnPlayGame();
  void OnSettings();
  void OnArmory();
  void Exit();

 private:
  std::shared_ptr<::game::scene_loading::ISceneLoadingManager> _sceneLoadingManager;
  std::shared_ptr<di::SignalBus> _signalBus;
};

class MainMenuWindow : public simple_ui::abstracts::WindowBase, public simple_ui::abstracts::INoneBack {
 public:
  const std::string& Name() const override {
    static const std::string name = "MainMenu";
    return name;
  }

 protected:
  void AddControllers() override;
};

class StartToPlayView : public simple_ui::abstracts::UiView {
 public:
  simple_ui::selectables::CustomButton* StartToPlay = nullptr;
};

class StartToPlayController : public simple_ui::abstracts::UiController<StartToPlayView>,
                              public di::IInitializable {
 public:
  using Inject = di::Inject<entities::World>;
  explicit StartToPlayController(std::shared_ptr<entities::World> world) : _world(std::move(world)) {}
  void initialize() override {}
  // Asks the level to start: the start event on the knight.
  void OnStart();

 private:
  std::shared_ptr<entities::World> _world;
};

class StartToPlayWindow : public simple_ui::abstracts::WindowBase {
 public:
  const std::string& Name() const override {
    static const std::string name = "StartToPlay";
    return name;
  }

 protected:
  void AddControllers() override {
    AddController<StartToPlayController>();
    AddController<::game::combat::TouchpadViewController>();
  }
};

}  // namespace runtime::game::ui::windows
