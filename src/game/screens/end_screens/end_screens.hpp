/*
 * Declares a view, a controller and a window for each of the two end screens. The window registers
 * its controller, the controller reacts to being shown and drives its view, and the view passes
 * its background and panels to an entrance object of its own. Scene loading comes in through the
 * constructors, while player data and analytics arrive through injectFields, so those must be
 * filled before initialize or OnShow runs.
 */
#pragma once
// The level complete and game over screens of a level scene. Each acts once per level scene: a window
// shown again (another window opened over it and closed) neither pays, advances nor reports again.
#include <memory>
#include <string>

#include "app/analytics/ianalytics_service.hpp"
#include "app/scene_loading/i_scene_loading_manager.hpp"
#include "di/container.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "game/screens/end_screens/entrance.hpp"
#include "persistence/common_player_data.hpp"
#include "persistence/services/common_player_data_service.hpp"
#include "reactive/disposable.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/abstracts/window.hpp"

namespace engine::ui {
// Forward declarations are enough because the views hold only pointers to these types.
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui
namespace simple_ui::selectables {
class CustomButton;
}

namespace runtime::game::ui::windows {

using PlayerData = runtime::services::common_player_data::data::CommonPlayerData;
using PlayerDataService = runtime::services::common_player_data::ICommonPlayerDataService<PlayerData>;

// The level a record names, or Level_01 (with a warning naming who asked) when it names no level.
app::EScene PlayableLevel(app::EScene level, const char* who);

// Holds the widgets as plain pointers that it does not own. Each may be null, and the code using
// it then skips that part.
class LevelCompleteView : public simple_ui::abstracts::UiView {
 public:
  // Seconds the reward icon takes to reach the counter, and so how long the old number stays after
  // the flight starts.
  static constexpr float FLIGHT = 0.5f;
  // Parent of the flying icon copy.
  engine::ui::RectTransform* _container = nullptr;
  engine::ui::Text* _levelN = nullptr;
  simple_ui::selectables::CustomButton* NextLevel = nullptr;
  engine::ui::Text* Currency = nullptr;
  engine::ui::Text* RewardValue = nullptr;
  engine::ui::RectTransform* _currencyIcon = nullptr;
  engine::ui::RectTransform* _rewardIcon = nullptr;
  // The entrance needs all three of Back, Top and Bottom; with one missing it does not play at
  // all.
  engine::ui::Image* Back = nullptr;
  engine::ui::RectTransform* Top = nullptr;
  engine::ui::RectTransform* Bottom = nullptr;

  using UiView::Show;
  void Show(app::EScene currentLevel);
  // Takes the new total, not the amount won.
  void GetReward(int32_t result);
  void UpdateCurrency(int32_t value);

 private:
  // Lives as long as the view, so the resting poses it read on the first play serve later ones.
  EndScreenEntrance _entrance;
};

// Pays for the level and advances the record on its first show, then waits for the next-level
// button.
class LevelCompleteController : public simple_ui::abstracts::UiController<LevelCompleteView>,
                                public di::IInitializable,
                                public di::IDisposable {
 public:
  // At least this much is paid for each finished level.
  static constexpr int REWARD_MIN = 300;
  static constexpr int REWARD_MAX = 599;  // inclusive
  // Longer than the entrance, which takes 1.2 s of fade plus 0.7 s of slide, 1.9 s in all. The
  // icon therefore starts from a panel at rest at 2.5 s and lands at 3.0 s.
  static constexpr float REWARD_DELAY = 2.5f;

  using Inject = di::Inject<::game::scene_loading::ISceneLoadingManager>;
  explicit LevelCompleteController(std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager);
  // Calls the base version first, which the view controller needs for its own fields, then fills
  // the members below that the constructor does not take.
  void injectFields(di::FieldInjector& in);
  void initialize() override;
  void dispose() override { _subscriptions.dispose(); }

  // Has no guard of its own: each call pays a reward and advances the level. The once-only check
  // sits in OnShow.
  void OnFinish();
  void OnNextLevel();
  // The level that follows Level_07, after which the levels start over.
  app::EScene loopedLevel = app::EScene::Level_01;

 protected:
  void OnShow() override;

 private:
  // May stay null, as it is injected as optional; events are then dropped.
  std::shared_ptr<runtime::services::analytics::IAnalyticsService> _analyticsService;
  std::shared_ptr<PlayerDataService> _commonPlayerData;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<::game::scene_loading::ISceneLoadingManager> _sceneLoadingManager;
  rx::CompositeDisposable _subscriptions;
  // Set before the reward is paid and never cleared, so a new level needs a new controller.
  bool _finished = false;
};

class LevelCompleteWindow : public simple_ui::abstracts::WindowBase, public simple_ui::abstracts::INoneBack {
 public:
  const std::string& Name() const override {
    // Static because the name is returned by reference and must outlive the call.
    static const std::string name = "LevelComplete";
    return name;
  }

 protected:
  void AddControllers() override { AddController<LevelCompleteController>(); }
};

class GameOverView : public simple_ui::abstracts::UiView {
 public:
  engine::ui::Text* _levelN = nullptr;
  simple_ui::selectables::CustomButton* Restart = nullptr;
  engine::ui::Image* Back = nullptr;
  engine::ui::RectTransform* Top = nullptr;
  engine::ui::RectTransform* Bottom = nullptr;
  int32_t _scoreValue = 0;

  using UiView::Show;
  void Show(const PlayerData& playerData);

 private:
  EndScreenEntrance _entrance;
};

// Reports the loss once and offers a restart. Unlike the level complete controller it only reads
// the player data and saves nothing.
class GameOverController : public simple_ui::abstracts::UiController<GameOverView>,
                           public di::IInitializable,
                           public di::IDisposable {
 public:
  using Inject = di::Inject<di::SignalBus, ::game::scene_loading::ISceneLoadingManager>;
  GameOverController(std::shared_ptr<di::SignalBus> signalBus,
                     std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager);
  void injectFields(di::FieldInjector& in);
  void initialize() override;
  void dispose() override { _subscriptions.dispose(); }
  void OnRestart();

 protected:
  void OnShow() override;

 private:
  std::shared_ptr<runtime::services::analytics::IAnalyticsService> _analyticsService;
  std::shared_ptr<PlayerDataService> _commonPlayerData;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<::game::scene_loading::ISceneLoadingManager> _sceneLoadingManager;
  rx::CompositeDisposable _subscriptions;
  // Covers only the analytics event; the view is still refreshed on later shows.
  bool _reported = false;
};

class GameOverWindow : public simple_ui::abstracts::WindowBase, public simple_ui::abstracts::INoneBack {
 public:
  const std::string& Name() const override {
    static const std::string name = "GameOver";
    return name;
  }

 protected:
  void AddControllers() override { AddController<GameOverController>(); }
};

}  // namespace runtime::game::ui::windows
