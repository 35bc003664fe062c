#pragma once
// The splash and main menu contexts. Each scene holds its canvas and lists its installers:
//   SplashScene, "[SPLASH CONTEXT]" (runs by itself):
//     {"type": "SimpleUiInstaller", "windowLayer": 0}, {"type": "SplashInstaller"},
//     {"type": "SplashUiPrefabInstaller", "canvas": {"ref": <id>}, "splash": "ui/SplashScreen",
//      "consent": "ui/ConsentPopUp"}   (the resume question; without it nothing is asked)
//   MainMenu, "[MENU CONTEXT]" (run by the loading chain):
//     {"type": "SimpleUiInstaller", "windowLayer": 0}, {"type": "MenuInstaller"},
//     {"type": "MenuUiPrefabInstaller", "canvas": {"ref": <id>}, "mainMenu": "ui/MainMenu", "consent": "ui/ConsentPopUp"}
// The menu's canvas camera (a child named "MenuCamera", if any) draws at depth 0, and the canvas
// object carries the scene's audio listener.
#include <memory>
#include <string>

#include "di/inject.hpp"
#include "di/installer.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"

namespace engine {
class Transform;
}

namespace runtime::installers {

class SplashInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "SplashInstaller";
  void install(di::Container& c) override;
};

class SplashUiPrefabInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "SplashUiPrefabInstaller";
  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

 private:
  engine::Transform* _canvas = nullptr;
  std::string _splash = "ui/SplashScreen";
  std::string _consent;
};

// Opens the splash window.
class SplashInitializer : public di::IInitializable {
 public:
  using Inject = di::Inject<di::SignalBus>;
  explicit SplashInitializer(std::shared_ptr<di::SignalBus> bus) : _bus(std::move(bus)) {}
  void initialize() override;

 private:
  std::shared_ptr<di::SignalBus> _bus;
};

class MenuInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "MenuInstaller";
  void install(di::Container& c) override;
};

class MenuUiPrefabInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "MenuUiPrefabInstaller";
  static constexpr const char* CAMERA_NAME = "MenuCamera";
  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

 private:
  engine::Transform* _canvas = nullptr;
  std::string _mainMenu = "ui/MainMenu";
  std::string _consent = "ui/ConsentPopUp";
  std::string _settings = "ui/Settings";
  std::string _armory = "ui/Armory";
};

// Opens the main menu.
class MenuInitializer : public di::IInitializable {
 public:
  using Inject = di::Inject<di::SignalBus>;
  explicit MenuInitializer(std::shared_ptr<di::SignalBus> bus) : _bus(std::move(bus)) {}
  void initialize() override;

 private:
  std::shared_ptr<di::SignalBus> _bus;
};

// Registers the splash and menu contexts' installers by name (once).
void registerMenuContextTypes();

}  // namespace runtime::installers
