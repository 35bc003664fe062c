#pragma once
// Binds the scene change for a run: the project window layer on its own camera canvas (depth 10, kept
// across scenes), the black screen window and the scene loading manager.
//   {"type": "SceneFlowInstaller"}
#include "di/installer.hpp"

namespace game::scene_loading {

class SceneFlowInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "SceneFlowInstaller";
  static constexpr const char* CANVAS_TEMPLATE = "ui/CameraCanvas";
  static constexpr const char* BLACK_SCREEN_TEMPLATE = "ui/BlackScreen";
  void install(di::Container& c) override;
};

// Registers the installers of the scene flow by name (once).
void registerSceneFlowTypes();

}  // namespace game::scene_loading
