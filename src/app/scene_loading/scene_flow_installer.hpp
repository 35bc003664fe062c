#pragma once
// The installers a run of the game is composed of, registered by name: the project context's
// (app/installers/project_installers.hpp), the splash, menu and game contexts', the screens, the
// audio and analytics installers.

namespace game::scene_loading {

// Registers them (once).
void registerSceneFlowTypes();

}  // namespace game::scene_loading
