/*
 * Fills the containers of the splash and main menu contexts. The plain installers bind window
 * classes and an initializer, the prefab installers bind the views built from template paths under
 * the scene's canvas, and each initializer then opens its context's first window through the
 * signal bus. Canvas and paths arrive in read, so read has to run before install. The types are
 * looked up by name, so registerMenuContextTypes has to run before a context lists them.
 */
#include "app/installers/menu_installers.hpp"

#include <stdexcept>

#include "di/container.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/transform.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/menus/menus.hpp"
#include "game/screens/armory/armory_bindings.hpp"
#include "game/screens/settings/settings_bindings.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "simple_ui/ui_bind_extensions.hpp"

namespace runtime::installers {

using namespace runtime::game::ui::windows;
using simple_ui::UiBindExtensions::BindUiView;

namespace {
// Holds no callable; it only fills the callback argument of BindUiView, for views that need no
// extra step.
const std::function<void(engine::Object&)> NONE;
}

void SplashInstaller::install(di::Container& c) {
  c.bindInterfacesAndSelfTo<SplashScreenWindow>().asSingle();
  c.bindInterfacesAndSelfTo<ConsentWindow>().asSingle();
  c.bindInterfacesAndSelfTo<SplashInitializer>().asSingle();
}

void SplashUiPrefabInstaller::read(const engine::FieldReader& r) {
  r.readTransform("canvas", _canvas);
  r("splash", _splash);
  r("consent", _consent);
}

void SplashUiPrefabInstaller::install(di::Container& c) {
  // Tested before the first binding, so an install that fails here has added nothing to the
  // container.
  if (!_canvas) throw std::runtime_error("[SplashUiPrefabInstaller] No canvas is set");
  // The resume question is asked over the splash; without its pop-up nothing is asked.
  if (!_consent.empty()) BindUiView<ConsentPopUpViewController, ConsentPopUpTarget>(c, _consent, _canvas, NONE, false);
  BindUiView<SplashScreenViewController, SplashScreenView>(c, _splash, _canvas, NONE, false);
}

void SplashInitializer::initialize() {
  // The window opened here is one that SplashInstaller binds beside this initializer; change the
  // two together.
  simple_ui::signals::SignalExtensions::OpenWindow<SplashScreenWindow>(*_bus, simple_ui::EWindowLayer::Local);
}

void MenuInstaller::install(di::Container& c) {
  c.bindInterfacesAndSelfTo<MenuInitializer>().asSingle();
  c.bindInterfacesAndSelfTo<MainMenuWindow>().asSingle();
  c.bindInterfacesAndSelfTo<ConsentWindow>().asSingle();
  runtime::game::settings::BindSettingsWindow(c);
  runtime::game::armory::BindArmoryWindow(c);
}

void MenuUiPrefabInstaller::read(const engine::FieldReader& r) {
  r.readTransform("canvas", _canvas);
  r("mainMenu", _mainMenu);
  r("consent", _consent);
  r("settings", _settings);
  r("armory", _armory);
}

void MenuUiPrefabInstaller::install(di::Container& c) {
  if (!_canvas) throw std::runtime_error("[MenuUiPrefabInstaller] No canvas is set");
  // Looks at the canvas's direct children only; a camera nested deeper keeps its depth.
  for (size_t i = 0; i < _canvas->childCount(); ++i)
    if (_canvas->child(i)->object().name() == CAMERA_NAME)
      if (auto* camera = _canvas->child(i)->object().getComponent<engine::Camera>()) camera->depth = 0.f;
  // Added only when the canvas has none, so a listener already placed in the scene data is kept
  // and not doubled.
  if (!_canvas->object().getComponent<engine::audio::AudioListener>())
    _canvas->object().addComponent<engine::audio::AudioListener>();
  c.bindInstance(*_canvas).nonLazy();
  BindUiView<ConsentPopUpViewController, ConsentPopUpTarget>(c, _consent, _canvas, NONE, false);
  BindUiView<MainMenuViewController, MainMenuView>(c, _mainMenu, _canvas, NONE, false);
  runtime::game::settings::BindSettingsView(c, _settings, _canvas);
  runtime::game::armory::BindArmoryView(c, _armory, _canvas);
}

void MenuInitializer::initialize() {
  simple_ui::signals::SignalExtensions::OpenWindow<MainMenuWindow>(*_bus, simple_ui::EWindowLayer::Local);
}

void registerMenuContextTypes() {
  auto& installers = di::InstallerRegistry::instance();
  // The four names are added together, so finding the first one means all are there and a repeated
  // call changes nothing.
  if (installers.has(SplashInstaller::TypeName)) return;
  installers.add<SplashInstaller>(SplashInstaller::TypeName);
  installers.add<SplashUiPrefabInstaller>(SplashUiPrefabInstaller::TypeName);
  installers.add<MenuInstaller>(MenuInstaller::TypeName);
  installers.add<MenuUiPrefabInstaller>(MenuUiPrefabInstaller::TypeName);
}

}  // namespace runtime::installers
