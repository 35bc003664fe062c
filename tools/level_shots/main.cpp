// level_shots [--assets DIR] [--out DIR] [--width W --height H] [SCENE...]: renders each level
// offscreen at a fixed frame of its first fight (the enemy's weapon raised, a moment into its hold)
// and writes OUT/SCENE.png. Every level by default.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "di/scene_context.hpp"
#include "ecs/game/components/components.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/desktop.hpp"
#include "entities/world.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "level_checker.hpp"
#include "main/game_types.hpp"

namespace {

using namespace ecs::game::components;

constexpr int FIGHT_LIMIT = 60 * 60;  // frames allowed to reach the first swing
constexpr int INTO_THE_HOLD = 20;     // frames after the hold starts

// True once there is a current enemy and the first one is in its Swing state. The empty test must
// come first, as there is no entry 0 to read otherwise.
bool InHold(entities::World& world) {
  auto f = world.filter<entities::Inc<CurrentNpcComponent, NpcComponent>>();
  return !f.empty() && f.get<NpcComponent>(0).State == ENpcState::Swing;
}

// Returns 0 when the picture was written and 1 otherwise, with the reason on stderr. The fixed
// step and the constant seed are there so that the same frame shows the same moment on every run.
int Shoot(const std::string& assets, const std::string& scene, const std::filesystem::path& out, int w, int h) {
  engine::EngineConfig cfg;
  cfg.assets = assets;
  cfg.fixedStep = true;
  cfg.seed = 3;
  cfg.appFolder = std::filesystem::temp_directory_path() / "bulwark_level_shots";
  cfg.width = w;
  cfg.height = h;
  engine::Engine eng(cfg);
  bulwark::registerGameTypes();
  engine::render::DesktopOptions o;
  o.width = w;
  o.height = h;
  o.hidden = true;
  o.vsync = false;
  std::string error;
  auto session = engine::render::DesktopSession::open(eng, o, error);
  if (!session) {
    std::fprintf(stderr, "[LevelShots] %s: no renderer: %s\n", scene.c_str(), error.c_str());
    return 1;
  }
  eng.scenes().loadScene(scene);
  di::SceneContext* context = di::SceneContext::find("[GAME CONTEXT]");
  if (!context) {
    std::fprintf(stderr, "[LevelShots] %s: no game context\n", scene.c_str());
    return 1;
  }
  context->run();
  auto world = context->container().resolve<entities::World>();
  session->frame();
  context->container().resolve<runtime::game::ui::windows::InGameButtonsController>()->OnStartToPlay();
  // The state is tested before each frame, so the loop stops right after the frame that brought
  // the enemy into its swing. Reaching the limit means that no fight began.
  int i = 0;
  while (i < FIGHT_LIMIT && !InHold(*world)) session->frame(), ++i;
  if (i == FIGHT_LIMIT) {
    std::fprintf(stderr, "[LevelShots] %s: no fight within %d frames\n", scene.c_str(), FIGHT_LIMIT);
    return 1;
  }
  // Runs 19 frames, because the twentieth is the one rendered to the file below.
  for (int k = 1; k < INTO_THE_HOLD; ++k) session->frame();
  const auto path = out / (scene + ".png");
  if (!session->frame(std::nullopt, path, &error)) {
    std::fprintf(stderr, "[LevelShots] %s: %s\n", scene.c_str(), error.c_str());
    return 1;
  }
  std::printf("[LevelShots] %s\n", path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Renders each level at a fixed frame of its first fight"};
  std::string assets = BULWARK_ASSETS, out = "level_shots";
  int w = 540, h = 960;
  std::vector<std::string> scenes;
  app.add_option("--assets", assets, "the assets folder");
  app.add_option("--out", out, "the folder for the PNGs");
  app.add_option("--width", w, "image width");
  app.add_option("--height", h, "image height");
  app.add_option("scenes", scenes, "scene names (default: every Level_NN)");
  CLI11_PARSE(app, argc, argv);
  if (scenes.empty()) scenes = tools::level_check::ShippedLevels(assets);
  // Made once, before the first picture is written into it.
  std::filesystem::create_directories(out);
  // Chosen before any session is opened; the argument is true when there is no display to draw on.
  engine::render::chooseVideoDriver(!engine::render::displayAvailable());
  int code = 0;
  // The |= keeps going after a failure, so one bad level does not cost the pictures of the others,
  // yet the exit code still ends up as 1.
  for (const auto& s : scenes) code |= Shoot(assets, s, out, w, h);
  return code;
}
