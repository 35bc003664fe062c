// level_check [--assets DIR] [SCENE...]: checks the named level scenes (all shipped levels when none
// are named); prints each fault and exits 1 when there is any.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "level_checker.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Checks level scenes before they are played"};
  std::string assets = BULWARK_ASSETS;
  std::vector<std::string> scenes;
  app.add_option("--assets", assets, "the assets folder");
  app.add_option("scenes", scenes, "scene names (default: every Level_NN)");
  CLI11_PARSE(app, argc, argv);
  if (scenes.empty()) scenes = tools::level_check::ShippedLevels(assets);
  if (scenes.empty()) {
    std::fprintf(stderr, "[LevelChecker] no level scenes under %s/scenes\n", assets.c_str());
    return 1;
  }
  size_t faults = 0;
  for (const auto& scene : scenes) {
    const auto found = tools::level_check::CheckLevel(assets, scene);
    for (const auto& f : found) std::fprintf(stderr, "%s\n", f.Text().c_str());
    if (found.empty()) std::printf("[LevelChecker] %s: ok\n", scene.c_str());
    faults += found.size();
  }
  return faults == 0 ? 0 : 1;
}
