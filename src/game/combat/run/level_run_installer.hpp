#pragma once
// The services a level needs from the composition root: the template and effect catalogues,
// spawning, pause, vibration and the level snapshot (unless a parent context binds it already). A
// level scene lists it until the project and game installers bind these.
//   {"type": "LevelRunInstaller", "prefabs": "data/PrefabsBase", "fxs": "data/FxBase"}
#include <string>

#include "di/installer.hpp"

namespace game::combat {

class LevelRunInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "LevelRunInstaller";

  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

 private:
  std::string _prefabs = "data/PrefabsBase";
  std::string _fxs = "data/FxBase";
};

}  // namespace game::combat
