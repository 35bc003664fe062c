#pragma once
// A headless engine with every type the level needs, and a level scene whose game context is run
// with the services that the project and game installers provide in the full game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>

#include "di/container.hpp"
#include "di/engine_hooks.hpp"
#include "di/installer.hpp"
#include "di/scene_context.hpp"
#include "ecs/core/ecs_main_bootstrap.hpp"
#include "data/prefabs_base.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/register_ecs_types.hpp"
#include "ecs/services/pause_service.hpp"
#include "ecs/services/spawn_service.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/nav_system.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "entities/world.hpp"
#include "game/level/register_level_types.hpp"
#include "support/level_services.hpp"

namespace ecs_test {

using namespace ecs::game::components;

using testing_support::bindLevelServices;

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.seed = 42;
    // never the player's own folder: the project context saves progress
    cfg.appFolder = std::filesystem::temp_directory_path() / ("bulwark_test_" + std::to_string(::getpid()));
    _engine = std::make_unique<engine::Engine>(cfg);
    testing_support::registerLevelSceneTypes();
    ecs::utils::UidGenerator::Clear();
  }
  void TearDown() override {
    _engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("bulwark_test_" + std::to_string(::getpid())), ec);
  }

  engine::Engine& eng() { return *_engine; }

  std::unique_ptr<engine::Engine> _engine;
};

class LevelFixture : public EngineFixture {
 protected:
  // Loads the scene, runs its game context and, unless told otherwise, builds the level's entities
  // the way the level start does: the game-stage entity first, then the factories.
  void loadLevel(const std::string& scene = "TestLevel", bool build = true) {
    eng().scenes().loadScene(scene);
    context = di::SceneContext::find("[GAME CONTEXT]");
    ASSERT_NE(context, nullptr);
    context->installers.push_back(std::make_unique<di::FunctionInstaller>(&bindLevelServices));
    context->run();
    world = context->container().resolve<entities::World>();
    for (auto& t : context->container().resolveAll<di::ITickable>())
      if (auto b = std::dynamic_pointer_cast<ecs::core::EcsMainBootstrap>(t)) bootstrap = b;
    ASSERT_NE(bootstrap, nullptr);
    if (build) {
      world->create().get<GameStageComponent>().Value = EGameStage::Start;
      ecs::utils::GameExtensions::CreateEcsEntities(*world);
    }
  }

  void TearDown() override {
    bootstrap.reset();
    world.reset();
    EngineFixture::TearDown();
  }

  template <class T>
  entities::Entity first() {
    auto f = world->filter<entities::Inc<T>>();
    return f.empty() ? entities::Entity{} : f.entity(0);
  }
  EGameStage stage() { return first<GameStageComponent>().get<GameStageComponent>().Value; }

  di::SceneContext* context = nullptr;
  std::shared_ptr<entities::World> world;
  std::shared_ptr<ecs::core::EcsMainBootstrap> bootstrap;
};

}  // namespace ecs_test
