#pragma once
// Wiring of the settings: the service once for the run (the project context binds it; a context
// built without it gets its own), the window and its view in each scene that offers it.
#include <functional>
#include <string>

#include "di/container.hpp"
#include "game/screens/settings/game_settings.hpp"
#include "game/screens/settings/settings_window.hpp"
#include "game/screens/settings/theme_music.hpp"
#include "simple_ui/ui_bind_extensions.hpp"

namespace runtime::game::settings {

constexpr const char* SETTINGS_TEMPLATE = "ui/Settings";

inline void BindGameSettings(di::Container& c) {
  if (!c.hasBinding<IGameSettings>()) c.bindInterfacesTo<impl::GameSettingsService>().asSingle();
}

// The theme plays for the whole run: bound once, beside the project's settings.
inline void BindThemeMusic(di::Container& c) {
  if (!c.hasBinding<IThemeMusic>()) c.bindInterfacesTo<impl::ThemeMusic>().asSingle().nonLazy();
}

inline void BindSettingsWindow(di::Container& c) {
  BindGameSettings(c);
  c.bindInterfacesAndSelfTo<ui::windows::SettingsWindow>().asSingle();
}

inline void BindSettingsView(di::Container& c, const std::string& viewTemplate, engine::Transform* canvas) {
  simple_ui::UiBindExtensions::BindUiView<ui::windows::SettingsController, ui::windows::SettingsView>(
      c, viewTemplate, canvas, std::function<void(engine::Object&)>(), false);
}

}  // namespace runtime::game::settings
