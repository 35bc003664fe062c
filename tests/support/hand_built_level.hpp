#pragma once
// A level built by hand, as the benchmarks measure it: a seeded engine with the log's echo off, an
// empty scene "Generated" for the caller's objects, then the game's ECS context over the caller's
// screen points, with the level services and the project's signals. Free of the test framework.
#include <memory>

#include "di/container.hpp"
#include "di/context.hpp"
#include "di/engine_hooks.hpp"
#include "ecs/core/ecs_installer.hpp"
#include "ecs/core/ecs_main_bootstrap.hpp"
#include "ecs/core/system_table.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "support/level_services.hpp"

namespace testing_support {

// The game loop's bootstrap among a context's tickables.
inline std::shared_ptr<ecs::core::EcsMainBootstrap> findBootstrap(di::Container& c) {
  for (auto& t : c.resolveAll<di::ITickable>())
    if (auto b = std::dynamic_pointer_cast<ecs::core::EcsMainBootstrap>(t)) return b;
  return nullptr;
}

struct HandBuiltLevel {
  // The snapshot's systems stay out of levels built by hand, even once a whole game in the same
  // process has filled their rows.
  ecs::core::SystemTable::OmitRow noGameInitialize{ecs::core::ESystemRow::GameInitializeSystem};
  ecs::core::SystemTable::OmitRow noSave{ecs::core::ESystemRow::SaveGameSystem};
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<di::Context> context;
  std::shared_ptr<entities::World> world;
  std::shared_ptr<ecs::core::EcsMainBootstrap> bootstrap;

  // The engine and, unless the caller loads a scene of its own, the empty scene "Generated".
  explicit HandBuiltLevel(bool generatedScene = true) {
    engine::log::setEcho(false);
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.seed = 1;
    engine = std::make_unique<engine::Engine>(cfg);
    registerLevelSceneTypes();
    ecs::utils::UidGenerator::Clear();
    if (generatedScene) engine->scenes().createScene("Generated");
  }
  ~HandBuiltLevel() {
    if (context) context->dispose();
    world.reset();
    bootstrap.reset();
    context.reset();
    engine.reset();
  }
  HandBuiltLevel(const HandBuiltLevel&) = delete;
  HandBuiltLevel& operator=(const HandBuiltLevel&) = delete;

  // The three points the level start reads, under one object; place their transforms.
  static ecs::utils::ScreenVariables& createScreenPoints() {
    auto* points = engine::Object::create("ScreenVariables");
    auto& sv = points->addComponent<ecs::utils::ScreenVariables>();
    for (const char* key : {"PlayerStart", "PlayerFinish", "CameraPreStart"})
      sv._points.push_back({key, &engine::Object::create(key, &points->transform())->transform()});
    return sv;
  }

  // Runs the game context over `sv` and builds the level's entities from the scene, as the level
  // start does: the game-stage entity first, then the factories.
  void start(ecs::utils::ScreenVariables& sv) {
    context = std::make_unique<di::Context>();
    context->addInstaller(std::make_unique<ecs::core::EcsInstaller>(&sv));
    context->addInstaller(&bindLevelServices);
    context->addInstaller(&declareProjectSignals);
    context->run();
    bindWorld(context->container());
    createLevelEntities();
  }

  // For a context the caller ran itself (a loaded scene's).
  void bindWorld(di::Container& c) {
    world = c.resolve<entities::World>();
    bootstrap = findBootstrap(c);
  }
  void createLevelEntities() {
    world->create().get<ecs::game::components::GameStageComponent>().Value = ecs::game::components::EGameStage::Start;
    ecs::utils::GameExtensions::CreateEcsEntities(*world);
  }
};

}  // namespace testing_support
