/*
 * Splits the HUD into a view, which holds widget pointers and animates them, and a controller,
 * which owns the signal subscriptions and uses the services. The controller gets two dependencies
 * by constructor and three by injectFields; then initialize wires it, and OnShow passes the player
 * data to the view's Show. Two windows host that controller, one of them next to the touchpad's.
 */
#pragma once
// The combat HUD: level name, currency, the knight's health bar with its damage flash, the start
// button that sends the knight off, the menu button, the first level's tips and the perfect-parry
// badge. GameHudWindow hosts it with the touchpad.
#include <memory>
#include <string>

#include "app/scene_loading/i_scene_loading_manager.hpp"
#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "engine/core/math.hpp"
#include "entities/world.hpp"
#include "game/combat/input/touchpad_view_controller.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "reactive/disposable.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/abstracts/window.hpp"
#include "tween/tween.hpp"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui
namespace simple_ui::selectables {
class CustomButton;
}

namespace runtime::game::ui::windows {

class ProgressBar;

class InGameButtonsView : public simple_ui::abstracts::UiView {
 public:
  // Exclusive, while YELLOW_FROM is inclusive: exactly 70% already has the middle colour and
  // exactly 30% still has it.
  static constexpr float GREEN_ABOVE = 70.f;   // percent of _maxHp
  static constexpr float YELLOW_FROM = 30.f;   // percent of _maxHp

  // Widgets may be left null: the code tests them before use, so a layout can do without some of
  // them.
  engine::ui::Image* JoystickButton = nullptr;
  engine::ui::Image* JoystickOrigin = nullptr;
  engine::ui::Text* _levelN = nullptr;
  simple_ui::selectables::CustomButton* DropProgressButton = nullptr;
  engine::ui::RectTransform* Vignette = nullptr;
  // Seconds for one of Flash's two phases, so a whole flash takes twice this.
  float _vignetteDuration = 0.3f;
  // Divisor for both the bar's fill and its colour. At 0 the fill is 0 and ColorFor takes the
  // health as a percentage.
  int32_t _maxHp = 100;
  ProgressBar* _hpBar = nullptr;
  engine::ui::RectTransform* _hpBarRect = nullptr;
  engine::ui::Text* _currency = nullptr;
  simple_ui::selectables::CustomButton* InGameMenuButton = nullptr;
  simple_ui::selectables::CustomButton* StartToPlay = nullptr;
  engine::ui::RectTransform* UiBox = nullptr;
  engine::ui::Image* Tip1 = nullptr;
  engine::ui::RectTransform* Finger1 = nullptr;
  engine::ui::Image* Tip2 = nullptr;
  engine::ui::RectTransform* Finger2 = nullptr;
  engine::ui::RectTransform* PerfectParry = nullptr;
  engine::ui::RectTransform* BlockIt = nullptr;

  engine::Color _color1{0.347f, 0.964f, 0.185f, 1.f};
  engine::Color _color2{0.965f, 0.922f, 0.185f, 1.f};
  engine::Color _color3{0.965f, 0.185f, 0.34f, 1.f};

  using UiView::Show;
  // Would hide the base's Show without the using line above. It caches the joystick's rect
  // transforms, so UpdateJoystick moves nothing until this has run.
  void Show(const PlayerData& playerData);
  void UpdateCurrency(int32_t value);
  void UpdateJoystick(const runtime::signals::SignalJoystickUpdate& signal);
  void UpdateHpBar(const runtime::signals::SignalHpBarUpdate& signal);
  void UpdateLevelState(int) {}
  void InitTip1();
  void InitTip2();
  void InitPerfectParry();

  // The bar colour for `hp`, by its share of _maxHp.
  engine::Color ColorFor(int32_t hp) const;
  int32_t LastHp() const { return _lastHp; }
  const engine::Color& CurrentColor() const { return _currentColor; }

 private:
  void Flash();
  engine::ui::RectTransform* _joystickButtonRT = nullptr;
  engine::ui::RectTransform* _joystickOriginRT = nullptr;
  // 0 until Show sets it to _maxHp, so an update that comes earlier can't flash unless the health
  // is negative.
  int32_t _lastHp = 0;
  engine::Color _currentColor{};
  engine::Color _tipColor{};
  bool _tipColorKnown = false;
  bool _tip2ColorKnown = false;
  engine::Color _tip2Color{};
};

// Back on the HUD opens the in-game menu, as its button does; during a scene change it does nothing.
class InGameButtonsController : public simple_ui::abstracts::UiController<InGameButtonsView>,
                                public di::IInitializable,
                                public di::IDisposable,
                                public simple_ui::abstracts::ICheckWindowBack {
 public:
  static constexpr const char* PLAYER_FINISH = "PlayerFinish";
  // A share of the rest scale added on top: 0.1 swells the button to 1.1 times its size.
  static constexpr float START_PULSE = 0.1f;
  static constexpr float BLOCK_IT_PULSE = 0.07f;
  // Seconds one way; with the yoyo loop a full swell and return takes 3 s.
  static constexpr float PULSE_TIME = 1.5f;

  using Inject = di::Inject<di::SignalBus, entities::World>;
  InGameButtonsController(std::shared_ptr<di::SignalBus> signalBus, std::shared_ptr<entities::World> world);
  void injectFields(di::FieldInjector& in);
  void initialize() override;
  // Ends the bus subscriptions; those on buttons go with their buttons.
  void dispose() override { _subscriptions.dispose(); }

  void OnStartToPlay();
  void OnDropProggress();
  void OnGameMenu();
  bool HasBack() override;
  // Tells whether this level has tips, as set by initialize, not whether one is on screen.
  bool TipsShown() const { return _tips; }

 protected:
  void OnShow() override;
  // The level was restored from its snapshot.
  bool ResumedLevel() const;

 private:
  void DropProgress();
  std::shared_ptr<PlayerDataService> _commonPlayerData;
  std::shared_ptr<::game::scene_loading::ISceneLoadingManager> _sceneLoadingManager;
  std::shared_ptr<ecs::utils::ScreenVariables> _screenVariables;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<entities::World> _world;
  int32_t _lastPrice = 0;
  bool _tips = false;
  // Set by the first OnStartToPlay and not cleared, so a re-show of the HUD doesn't start the
  // pulse again.
  bool _started = false;
  // Kept so that OnShow and OnStartToPlay can stop the endless pulse.
  tween::Tween _startPulse;
  engine::Vec3 _startRest{1.f};
  bool _startRestKnown = false;
  rx::CompositeDisposable _subscriptions;
};

class GameHudWindow : public simple_ui::abstracts::WindowBase {
 public:
  const std::string& Name() const override {
    // Static, because the caller gets a reference; the name is this text, not the class's own.
    static const std::string name = "GetType";
    return name;
  }

 protected:
  void AddControllers() override {
    AddController<InGameButtonsController>();
    AddController<::game::combat::TouchpadViewController>();
  }
};

// The same HUD without the touchpad controller.
class InGameButtonsWindow : public simple_ui::abstracts::WindowBase {
 public:
  const std::string& Name() const override {
    static const std::string name = "InGameButtons";
    return name;
  }

 protected:
  void AddControllers() override { AddController<InGameButtonsController>(); }
};

}  // namespace runtime::game::ui::windows
