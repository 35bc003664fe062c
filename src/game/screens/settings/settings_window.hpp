#pragma once
// The settings window, opened from the main menu and the in-game menu: the sound, vibration and
// assist switches and the keys of the finger, confirm and back. A key button waits for the next
// keyboard key (which does nothing else meanwhile) and binds it; Done or back closes the window.
#include <memory>
#include <optional>
#include <string>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/key_bindings.hpp"
#include "game/screens/settings/game_settings.hpp"
#include "reactive/disposable.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_element.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/abstracts/window.hpp"

namespace engine::ui {
class Text;
}
namespace simple_ui::selectables {
class CustomButton;
class CustomToggle;
}  // namespace simple_ui::selectables

namespace runtime::game::ui::windows {

class SettingsView : public simple_ui::abstracts::UiView {
 public:
  simple_ui::selectables::CustomToggle* Music = nullptr;
  simple_ui::selectables::CustomToggle* SoundFx = nullptr;
  simple_ui::selectables::CustomToggle* Vibration = nullptr;
  simple_ui::selectables::CustomToggle* Assist = nullptr;
  engine::ui::Text* MusicState = nullptr;
  engine::ui::Text* SoundFxState = nullptr;
  engine::ui::Text* VibrationState = nullptr;
  engine::ui::Text* AssistState = nullptr;
  simple_ui::selectables::CustomButton* KeyFinger = nullptr;
  simple_ui::selectables::CustomButton* KeyConfirm = nullptr;
  simple_ui::selectables::CustomButton* KeyBack = nullptr;
  engine::ui::Text* KeyFingerState = nullptr;
  engine::ui::Text* KeyConfirmState = nullptr;
  engine::ui::Text* KeyBackState = nullptr;
  simple_ui::selectables::CustomButton* Close = nullptr;
};

class SettingsController : public simple_ui::abstracts::UiController<SettingsView>,
                           public di::IInitializable,
                           public di::IDisposable,
                           public simple_ui::abstracts::IDefaultSelectable {
 public:
  static constexpr const char* WAITING_TEXT = "PRESS A KEY";
  using Inject = di::Inject<settings::IGameSettings, di::SignalBus>;
  SettingsController(std::shared_ptr<settings::IGameSettings> settings, std::shared_ptr<di::SignalBus> signalBus);
  void initialize() override;
  void dispose() override { StopWaiting(); }
  engine::ui::Selectable* DefaultSelectable() override;

  // Waits for the key of `role`; the next keyboard press binds it.
  void WaitForKey(engine::KeyRole role);
  std::optional<engine::KeyRole> Waiting() const { return _waiting; }
  void OnClose();

 protected:
  void OnShow() override;
  void OnHide() override { StopWaiting(); }

 private:
  void Refresh();
  void TakeKey();
  void StopWaiting();
  std::shared_ptr<settings::IGameSettings> _settings;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::optional<engine::KeyRole> _waiting;
  rx::Disposable _poll;
};

class SettingsWindow : public simple_ui::abstracts::WindowBase {
 public:
  const std::string& Name() const override {
    static const std::string name = "Settings";
    return name;
  }

 protected:
  void AddControllers() override;
};

}  // namespace runtime::game::ui::windows
