// The template catalogue and spawning of views from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ecs/game/systems/instantiate_system.hpp"
#include "ecs/level_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/camera_view.hpp"
#include "ecs/views/particle_view.hpp"

namespace ecs_test {
namespace {

using database::objects::impl::PrefabsBase;
using ecs::utils::EcsExtensions;

// Checks how a prefab name is looked up in a catalogue and how an entity's PrefabComponent turns
// into a linked view. Lookup runs on a hand-built catalogue, while the fixture tests load one from
// data and resolve the spawn service over it. Spawning is driven two ways: by calling Spawn
// directly, and by running InstantiateSystem in a Systems group and reading the entity's
// LinkComponent afterwards. The helper below makes templates that differ only in their file text,
// so a test can tell which entry a lookup returned.
std::shared_ptr<engine::TemplateAsset> templateNamed(const std::string& file) {
  auto t = std::make_shared<engine::TemplateAsset>();
  t->file = file;
  return t;
}

TEST(PrefabsBaseTest, FirstExactNameWinsAndUnknownNamesFail) {
  PrefabsBase base;
  base.prefabs = {{"Camera", templateNamed("a")}, {"Player", templateNamed("b")}, {"Camera", templateNamed("c")}};
  EXPECT_EQ(base.Get("Camera")->file, "a");
  EXPECT_EQ(base.Get("Player")->file, "b");
  // Wrong case, a trailing space, an empty name and an absent one must all miss: names are
  // compared exactly, with no trimming.
  for (const char* name : {"camera", "Camera ", "", "Goblin"}) {
    try {
      base.Get(name);
      ADD_FAILURE() << name;
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()), std::string("[PrefabsBase] Can't find prefab with name: ") + name);
    }
  }
}

class SpawnTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    eng().scenes().createScene("Spawn");
    c.bind<database::objects::IPrefabsBase, PrefabsBase>().fromInstance(
        engine::assets().load<PrefabsBase>("data/PrefabsBase"));
    // Both bindings must be in place before resolve, because the service gets its catalogue from
    // the container.
    c.bindInterfacesTo<ecs::services::SpawnService>().asSingle();
    spawn = c.resolve<ecs::game::systems::InstantiateSystem::SpawnServiceType>();
  }
  di::Container c;
  std::shared_ptr<ecs::game::systems::InstantiateSystem::SpawnServiceType> spawn;
  entities::World world;
};

TEST_F(SpawnTest, CatalogueAssetHoldsEveryTemplateTheGameAsksFor) {
  auto base = engine::assets().load<PrefabsBase>("data/PrefabsBase");
  for (const char* name : {"Camera", "Player", "ConfettiShower", "StaggerFx", "ContrAttackParticle", "StaggerParticle",
                           "BloodSquirt"}) {
    entities::Entity e = world.create();
    EcsExtensions::GetAndFire<PrefabComponent>(e).Value = name;
    ecs::views::ILinkable* view = spawn->Spawn(e);
    ASSERT_NE(view, nullptr) << name;
    EXPECT_EQ(view->Transform().position(), engine::Vec3(0.f)) << name;
    // Comparing with the flag checks both directions: an effect that is no ParticleView fails, and
    // so does a Camera or Player that is one.
    const bool effect = std::string(name) != "Camera" && std::string(name) != "Player";
    EXPECT_EQ(dynamic_cast<ecs::views::ParticleView*>(view) != nullptr, effect) << name;
  }
  EXPECT_NE(base->Get("Camera"), nullptr);
}

TEST_F(SpawnTest, EntityWithoutPrefabAndUnknownNamesFailWithTheirMessages) {
  entities::Entity bare = world.create();
  try {
    spawn->Spawn(bare);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // varying uid out.
    EXPECT_EQ(std::string(e.what()).rfind("[SpawnService] Can't instantiate entity with uid: ", 0), 0u) << e.what();
  }
  entities::Entity unknown = world.create();
  // Spawn is called directly here, so the component is set without the add event that the system
  // test relies on.
  unknown.get<PrefabComponent>().Value = "Dragon";
  try {
    spawn->Spawn(unknown);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "[PrefabsBase] Can't find prefab with name: Dragon");
  }
}

TEST_F(SpawnTest, InstantiateSystemLinksTheViewOrStoresNullForATemplateWithoutOne) {
  namespace fs = std::filesystem;
  // a template without any view, in a catalogue of its own
  const fs::path dir = fs::temp_directory_path() / "bulwark_ecs_spawn";
  fs::create_directories(dir / "templates");
  fs::create_directories(dir / "data");
  std::ofstream(dir / "templates" / "Rock.json") << R"({"object": {"name": "Rock"}})";
  std::ofstream(dir / "data" / "Rocks.json")
      << R"({"type": "PrefabsBase", "prefabs": [{"name": "Rock", "template": "templates/Rock"}]})";
  // The asset root is global to the loader, so it is switched just for this load and then put
  // back.
  auto root = eng().assets().root();
  eng().assets().setRoot(dir);
  auto rocks = eng().assets().load<PrefabsBase>("data/Rocks");
  eng().assets().setRoot(root);

  di::Container local;
  local.bind<database::objects::IPrefabsBase, PrefabsBase>().fromInstance(rocks);
  local.bindInterfacesTo<ecs::services::SpawnService>().asSingle();
  auto system = local.instantiate<ecs::game::systems::InstantiateSystem>();
  auto camSystem = c.instantiate<ecs::game::systems::InstantiateSystem>();
  // Two systems with different catalogues share one world, so each entity is created just before
  // its own group runs. Neither system then meets a name that its catalogue lacks.
  entities::Systems group(world);
  group.add(system).init();
  entities::Systems camGroup(world);
  camGroup.add(camSystem).init();

  entities::Entity rock = world.create();
  EcsExtensions::GetAndFire<PrefabComponent>(rock).Value = "Rock";
  group.run();
  EXPECT_TRUE(rock.has<LinkComponent>());
  // A null View inside an existing link means "spawned, but has no view". The has check comes
  // first because get can itself add a missing component.
  EXPECT_EQ(rock.get<LinkComponent>().View, nullptr);
  // The add event is gone after one run, so a later run does not take the same entity as new.
  EXPECT_FALSE(rock.has<ecs::core::EventAddComponent<PrefabComponent>>());
  EXPECT_NE(engine::scenes().find("Rock"), nullptr);

  entities::Entity cam = world.create();
  EcsExtensions::GetAndFire<PrefabComponent>(cam).Value = "Camera";
  camGroup.run();
  auto* view = EcsExtensions::GetView<ecs::views::CameraView>(cam);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Entity, cam);
  EXPECT_NE(view->GetCamera(), nullptr);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ecs_test
