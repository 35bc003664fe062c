#pragma once
// Builds and runs the chain of a scene change. One change at a time: from the call until its black
// screen has closed, further loads are refused; a failed step ends the chain and frees the manager
// (the black screen stays, so no half-built scene shows).
#include <memory>
#include <string>

#include "app/scene_loading/i_scene_loading_manager.hpp"
#include "di/inject.hpp"
#include "di/signal_bus.hpp"

namespace orb_utils::scene_loading {
class LoadingProcessor;
}

namespace game::scene_loading {

class SceneLoadingManager : public ISceneLoadingManager {
 public:
  static constexpr const char* GAME_CONTEXT = "[GAME CONTEXT]";
  static constexpr const char* MENU_CONTEXT = "[MENU CONTEXT]";
  static constexpr const char* MENU_SCENE = "MainMenu";
  static constexpr const char* LOAD_SCENE = "LoadingScene";
  static constexpr int WAIT_FRAMES = 15;

  using Interfaces = di::Interfaces<ISceneLoadingManager>;
  using Inject = di::Inject<di::SignalBus>;
  explicit SceneLoadingManager(std::shared_ptr<di::SignalBus> signalBus);
  ~SceneLoadingManager() override;

  const std::string& CurrentScene() const override { return _currentScene; }
  void LoadScene(app::EScene key) override;
  void LoadScene(const std::string& key) override;
  void ReloadScene() override { LoadScene(std::string(_currentScene)); }
  float GetProgress() const;
  // True from a load's call until its black screen has closed (or the chain failed).
  bool IsLoading() const override { return _busy; }

 private:
  bool Refuse(const std::string& key) const;

  std::shared_ptr<di::SignalBus> _signalBus;
  std::shared_ptr<orb_utils::scene_loading::LoadingProcessor> _processor;
  std::string _currentScene;
  bool _busy = false;
  bool _blackScreenOpen = false;  // a failed chain leaves it open; the next chain reuses it
  std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace game::scene_loading
