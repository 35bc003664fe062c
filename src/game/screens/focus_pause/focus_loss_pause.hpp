#pragma once
// Opens the in-game menu (which pauses the level) when the window loses focus during play. Nothing
// happens outside play (the end screens, a paused level), while a scene changes, or with the menu or
// a window over it already open.
#include <memory>

#include "app/scene_loading/i_scene_loading_manager.hpp"
#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "entities/world.hpp"
#include "simple_ui/windows_controller.hpp"

namespace runtime::game::ui {

class FocusLossPause final : public di::IInitializable, public di::IDisposable {
 public:
  using Interfaces = di::Interfaces<di::IInitializable, di::IDisposable>;
  using Inject = di::Inject<entities::World, di::SignalBus, ::game::scene_loading::ISceneLoadingManager,
                            simple_ui::WindowsController>;
  FocusLossPause(std::shared_ptr<entities::World> world, std::shared_ptr<di::SignalBus> signalBus,
                 std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager,
                 std::shared_ptr<simple_ui::WindowsController> windows);
  ~FocusLossPause() override { dispose(); }
  void initialize() override;
  void dispose() override;
  void OnFocusChanged(bool focused);

 private:
  std::shared_ptr<entities::World> _world;
  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<::game::scene_loading::ISceneLoadingManager> _sceneLoadingManager;
  std::weak_ptr<simple_ui::WindowsController> _windows;
  int _subscription = -1;
};

}  // namespace runtime::game::ui
