/*
 * Connects the settings window's controls to the settings service. A toggle writes its value and
 * Refresh then redraws the texts from the service, so they show what was really kept. A key button
 * starts a capture, which is polled on each update until a key arrives, is bound and ends the
 * wait. The role waited for, the engine's capture and the poll begin together in WaitForKey and
 * end together in StopWaiting, which hiding, closing and disposing also call.
 */
#include "game/screens/settings/settings_window.hpp"

#include "engine/ui/graphic.hpp"
#include "reactive/timers.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"
#include "simple_ui/selectables/selectable_mapper.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace runtime::game::ui::windows {

using engine::KeyBindings;
using engine::KeyRole;
using simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable;
using simple_ui::extensions::CustomUIComponentExtensions::OnValueChangedAsObservable;

namespace {
// The bold tags rely on the text component reading rich text; a view without this text is skipped.
void setText(engine::ui::Text* text, const std::string& value) {
  if (text) text->setText("<b>" + value + "</b>");
}
const char* onOff(bool on) { return on ? "ON" : "OFF"; }
}  // namespace

SettingsController::SettingsController(std::shared_ptr<settings::IGameSettings> settings,
                                       std::shared_ptr<di::SignalBus> signalBus)
    : _settings(std::move(settings)), _signalBus(std::move(signalBus)) {}

void SettingsController::initialize() {
  SettingsView* v = GetView();
  if (!v) return;
  // The setter is passed as a member pointer, so one lambda serves all four switches. Each
  // subscription is tied to its own control through addTo.
  auto toggle = [this](simple_ui::selectables::CustomToggle* t, void (settings::IGameSettings::*set)(bool)) {
    if (!t) return;
    OnValueChangedAsObservable(*t)
        .subscribe([this, set](bool on) {
          // The stream opens with the toggle's current value, and a hidden window changes nothing.
          if (!IsActive()) return;
          ((*_settings).*set)(on);
          Refresh();
        })
        .addTo(*t);
  };
  toggle(v->Music, &settings::IGameSettings::SetMusicOn);
  toggle(v->SoundFx, &settings::IGameSettings::SetSoundFxOn);
  toggle(v->Vibration, &settings::IGameSettings::SetVibrationOn);
  toggle(v->Assist, &settings::IGameSettings::SetAssistOn);
  auto key = [this](simple_ui::selectables::CustomButton* b, KeyRole role) {
    if (b) OnClickAsObservable(*b).subscribe([this, role] { WaitForKey(role); }).addTo(*b);
  };
  key(v->KeyFinger, KeyRole::Pointer);
  key(v->KeyConfirm, KeyRole::Submit);
  key(v->KeyBack, KeyRole::Cancel);
  if (v->Close) OnClickAsObservable(*v->Close).subscribe([this] { OnClose(); }).addTo(*v->Close);
}

engine::ui::Selectable* SettingsController::DefaultSelectable() {
  SettingsView* v = GetView();
  return v ? v->Music : nullptr;
}

// Brings the toggles in line with the service without notifying, so showing the window doesn't
// write the settings back or restart anything.
void SettingsController::OnShow() {
  SettingsView* v = GetView();
  if (!v) return;
  if (v->Music) v->Music->SetIsOnWithoutNotify(_settings->MusicOn());
  if (v->SoundFx) v->SoundFx->SetIsOnWithoutNotify(_settings->SoundFxOn());
  if (v->Vibration) v->Vibration->SetIsOnWithoutNotify(_settings->VibrationOn());
  if (v->Assist) v->Assist->SetIsOnWithoutNotify(_settings->AssistOn());
  Refresh();
}

void SettingsController::Refresh() {
  SettingsView* v = GetView();
  if (!v) return;
  setText(v->MusicState, onOff(_settings->MusicOn()));
  setText(v->SoundFxState, onOff(_settings->SoundFxOn()));
  setText(v->VibrationState, onOff(_settings->VibrationOn()));
  setText(v->AssistState, onOff(_settings->AssistOn()));
  auto keyText = [this](KeyRole role) {
    // An empty _waiting equals no role, so with no capture running every button shows its bound
    // key.
    return _waiting == role ? std::string(WAITING_TEXT) : KeyBindings::name(_settings->KeyOf(role));
  };
  setText(v->KeyFingerState, keyText(KeyRole::Pointer));
  setText(v->KeyConfirmState, keyText(KeyRole::Submit));
  setText(v->KeyBackState, keyText(KeyRole::Cancel));
}

void SettingsController::WaitForKey(KeyRole role) {
  if (!IsActive()) return;
  // Ends an earlier wait first: pressing the confirm button while the finger's is waiting closes
  // that capture before a new one opens, and only the last role waits.
  StopWaiting();
  _waiting = role;
  KeyBindings::beginCapture();
  // The key that pressed this button was fed before the capture began, so it is never the one taken.
  _poll = rx::everyUpdate().subscribe([this](int64_t) { TakeKey(); });
  Refresh();
}

void SettingsController::TakeKey() {
  if (!_waiting) return;
  std::optional<engine::Key> key = KeyBindings::takeCaptured();
  if (!key) return;
  // Copied out because StopWaiting clears _waiting.
  const KeyRole role = *_waiting;
  StopWaiting();
  _settings->Rebind(role, *key);  // a key that can't carry a role leaves the binding as it was
  // Needed even when the key was refused, to replace the waiting text; after a swap it also
  // updates the other role's text.
  Refresh();
}

void SettingsController::StopWaiting() {
  // Ends the capture only if this controller began one, so repeated calls, such as close followed
  // by hide, don't end it twice.
  if (_waiting) KeyBindings::endCapture();
  _waiting.reset();
  _poll.dispose();
}

void SettingsController::OnClose() {
  if (!IsActive()) return;
  // The capture has to end before the window goes back, or the keyboard would stay held by a
  // window that is leaving.
  StopWaiting();
  simple_ui::signals::SignalExtensions::BackWindow(*_signalBus, simple_ui::EWindowLayer::Local);
}

void SettingsWindow::AddControllers() {
  std::shared_ptr<simple_ui::abstracts::IUiController> controller;
  AddController<SettingsController>(controller);
  auto settings = std::dynamic_pointer_cast<SettingsController>(controller);
  // Registers the Music toggle as this window's default control under the window's name; skipped
  // when there is no mapper, or no view or toggle to select.
  if (auto mapper = _container->tryResolve<simple_ui::selectables::ISelectableMapper>();
      mapper && settings && settings->DefaultSelectable())
    mapper->Register(Name(), settings->DefaultSelectable());
}

}  // namespace runtime::game::ui::windows
