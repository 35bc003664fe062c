/*
 * Makes the screens' components known to the engine's shared component registry, each under a
 * string name. Most entries carry a small reader that copies named fields from a FieldReader into
 * the component's public members. The strings are the lookup names, so renaming a C++ member
 * leaves them alone, while changing a string changes which field is read. Controllers and windows
 * are not registered here.
 */
#include "game/screens/register_screen_types.hpp"

#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/screens/black_screen/black_screen.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "game/screens/in_game_menu/in_game_menu.hpp"
#include "game/screens/menus/menus.hpp"
#include "game/screens/menus/switcher.hpp"
#include "game/screens/settings/settings_window.hpp"
#include "game/screens/armory/armory_window.hpp"
#include "game/screens/focus/focus.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "game/screens/hud/progress_bar.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"

namespace runtime::game::ui {

using namespace windows;

void registerScreenTypes() {
  auto& reg = engine::ComponentRegistry::instance();
  // One name stands for the whole batch: if BlackScreenView is found, everything below is taken as
  // registered. Its registration must therefore stay in this function; without it the test would
  // not find the name, and a later call would add every type again.
  if (reg.find("BlackScreenView")) return;
  reg.add<BlackScreenView>("BlackScreenView",
                           [](BlackScreenView& v, const engine::FieldReader& r) { r.readComponent("image", v.image); });
  reg.add<ConsentPopUpTarget>("ConsentPopUpTarget", [](ConsentPopUpTarget& v, const engine::FieldReader& r) {
    r.readComponent("Title", v.Title);
    r.readComponent("Yes", v.Yes);
    r.readComponent("No", v.No);
    r.readComponent("canvasGroup", v.canvasGroup);
    // Read with readObject, where the four references above are read as components.
    r.readObject("blockMouse", v.blockMouse);
  });
  reg.add<FocusView>("FocusView", [](FocusView& v, const engine::FieldReader& r) {
    r.readComponent("canvas", v.canvas);
    r.readComponent("image", v.image);
  });
  reg.add<InGameMenuView>("InGameMenuView", [](InGameMenuView& v, const engine::FieldReader& r) {
    r.readComponent("Continue", v.Continue);
    r.readComponent("Restart", v.Restart);
    r.readComponent("Settings", v.Settings);
  });
  reg.add<LevelCompleteView>("LevelCompleteView", [](LevelCompleteView& v, const engine::FieldReader& r) {
    // The leading underscore is part of the lookup name here and in the other readers; "container"
    // would be a different field.
    r.readComponent("_container", v._container);
    r.readComponent("_levelN", v._levelN);
    r.readComponent("NextLevel", v.NextLevel);
    r.readComponent("Currency", v.Currency);
    r.readComponent("RewardValue", v.RewardValue);
    r.readComponent("_currencyIcon", v._currencyIcon);
    r.readComponent("_rewardIcon", v._rewardIcon);
    r.readComponent("Back", v.Back);
    r.readComponent("Top", v.Top);
    r.readComponent("Bottom", v.Bottom);
  });
  // Several names, such as _levelN, Back, Top and Bottom, also occur in LevelCompleteView. They
  // don't clash, since each type has its own reader.
  reg.add<GameOverView>("GameOverView", [](GameOverView& v, const engine::FieldReader& r) {
    r.readComponent("_levelN", v._levelN);
    r.readComponent("Restart", v.Restart);
    r.readComponent("Back", v.Back);
    r.readComponent("Top", v.Top);
    r.readComponent("Bottom", v.Bottom);
    // Calling the reader directly reads a plain value into the member, where readComponent fills a
    // reference to a component.
    r("_scoreValue", v._scoreValue);
  });
  // The view adds no fields of its own, so it needs no reader, only a registered name.
  reg.add<SplashScreenView>("SplashScreenView");
  reg.add<ArmoryView>("ArmoryView", [](ArmoryView& v, const engine::FieldReader& r) {
    // Names are built from the index, from zero and without padding: i = 0 reads Item0 into
    // Items[0] and Item0State into ItemStates[0]. The loop is bounded by Items alone, so
    // ItemStates must hold at least as many entries.
    for (size_t i = 0; i < v.Items.size(); ++i) {
      r.readComponent("Item" + std::to_string(i), v.Items[i]);
      r.readComponent("Item" + std::to_string(i) + "State", v.ItemStates[i]);
    }
    r.readComponent("Money", v.Money);
    r.readComponent("ShieldPreview", v.ShieldPreview);
    r.readComponent("SwordPreview", v.SwordPreview);
    r.readComponent("Close", v.Close);
  });
  // Each switch and each key button is paired with a text that shows its state. SettingsController
  // tests these members for null before using them, so a control left unset drops out without
  // stopping the others.
  reg.add<SettingsView>("SettingsView", [](SettingsView& v, const engine::FieldReader& r) {
    r.readComponent("Music", v.Music);
    r.readComponent("SoundFx", v.SoundFx);
    r.readComponent("Vibration", v.Vibration);
    r.readComponent("Assist", v.Assist);
    r.readComponent("MusicState", v.MusicState);
    r.readComponent("SoundFxState", v.SoundFxState);
    r.readComponent("VibrationState", v.VibrationState);
    r.readComponent("AssistState", v.AssistState);
    r.readComponent("KeyFinger", v.KeyFinger);
    r.readComponent("KeyConfirm", v.KeyConfirm);
    r.readComponent("KeyBack", v.KeyBack);
    r.readComponent("KeyFingerState", v.KeyFingerState);
    r.readComponent("KeyConfirmState", v.KeyConfirmState);
    r.readComponent("KeyBackState", v.KeyBackState);
    r.readComponent("Close", v.Close);
  });
  reg.add<MainMenuView>("MainMenuView", [](MainMenuView& v, const engine::FieldReader& r) {
    r.readComponent("PlayGame", v.PlayGame);
    r.readComponent("Settings", v.Settings);
    r.readComponent("Armory", v.Armory);
    r.readComponent("Exit", v.Exit);
  });
  reg.add<StartToPlayView>("StartToPlayView", [](StartToPlayView& v, const engine::FieldReader& r) {
    r.readComponent("StartToPlay", v.StartToPlay);
  });
  reg.add<ProgressBar>("ProgressBar", [](ProgressBar& b, const engine::FieldReader& r) { r.readComponent("progress", b.progress); });
  reg.add<InGameButtonsView>("InGameButtonsView", [](InGameButtonsView& v, const engine::FieldReader& r) {
    r.readComponent("JoystickButton", v.JoystickButton);
    r.readComponent("JoystickOrigin", v.JoystickOrigin);
    r.readComponent("_levelN", v._levelN);
    r.readComponent("DropProgressButton", v.DropProgressButton);
    r.readComponent("Vignette", v.Vignette);
    // The duration and the maximum below are plain values, as are the three colours at the end;
    // the remaining fields are component references.
    r("_vignetteDuration", v._vignetteDuration);
    r("_maxHp", v._maxHp);
    r.readComponent("_hpBar", v._hpBar);
    r.readComponent("_hpBarRect", v._hpBarRect);
    r.readComponent("_currency", v._currency);
    r.readComponent("InGameMenuButton", v.InGameMenuButton);
    r.readComponent("StartToPlay", v.StartToPlay);
    r.readComponent("UiBox", v.UiBox);
    r.readComponent("Tip1", v.Tip1);
    r.readComponent("Finger1", v.Finger1);
    r.readComponent("Tip2", v.Tip2);
    r.readComponent("Finger2", v.Finger2);
    r.readComponent("PerfectParry", v.PerfectParry);
    r.readComponent("BlockIt", v.BlockIt);
    r("_color1", v._color1);
    r("_color2", v._color2);
    r("_color3", v._color3);
  });
  // Only the three references come from stored fields; the options, the starting index and the
  // callback are given later through Setup. Switcher's awake listens only to buttons that are
  // already set, so prevBtn and nextBtn have to be filled before it runs.
  reg.add<Switcher>("Switcher", [](Switcher& s, const engine::FieldReader& r) {
    r.readComponent("textState", s.textState);
    r.readComponent("prevBtn", s.prevBtn);
    r.readComponent("nextBtn", s.nextBtn);
  });
}

}  // namespace runtime::game::ui
