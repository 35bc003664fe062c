#pragma once
// Every change of scene goes through this service (project context): it covers the screen, swaps the
// scenes, starts the new scene's context, uncovers the screen and announces the game is initialised.
#include <string>

#include "persistence/escene.hpp"

namespace game::scene_loading {

class ISceneLoadingManager {
 public:
  virtual ~ISceneLoadingManager() = default;
  virtual const std::string& CurrentScene() const = 0;
  virtual void LoadScene(app::EScene key) = 0;
  virtual void LoadScene(const std::string& key) = 0;
  virtual void ReloadScene() = 0;
  // From the call until the screen is uncovered again.
  virtual bool IsLoading() const = 0;
};

}  // namespace game::scene_loading
