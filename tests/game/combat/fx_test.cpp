// The effect catalogue and its five effects spawned on the test level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "data/fx_base.hpp"
#include "ecs/level_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/particle_view.hpp"
#include "engine/core/transform.hpp"

namespace combat_test {
namespace {

using database::fx::impl::FxBase;
using namespace ecs::game::components;

// The first two tests exercise the catalogue itself, once built in memory and once loaded from
// broken JSON; only the last loads the level and follows real effects from spawn to removal.
class FxTest : public ecs_test::LevelFixture {};

TEST_F(FxTest, LookupIsExactFirstMatchAndUnknownNamesFail) {
  auto a = std::make_shared<engine::TemplateAsset>();
  auto b = std::make_shared<engine::TemplateAsset>();
  FxBase base;
  // "Spark" is listed twice with different templates, so getting a back proves that the earlier
  // entry wins.
  base.Fxs = {{"Spark", a}, {"Smoke", b}, {"Spark", b}};
  EXPECT_EQ(base.Get("Spark"), a);
  EXPECT_EQ(base.Get("Smoke"), b);
  // Each key differs from an entry by case, by a trailing space or by being empty. The error must
  // end with the key exactly as it was asked for.
  for (const char* key : {"spark", "SPARK", "Spark ", ""}) {
    try {
      base.Get(key);
      ADD_FAILURE() << key;
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()), std::string("[FxBase] Can't find FX with name: ") + key);
    }
  }
}

TEST_F(FxTest, BrokenCataloguesFailToLoad) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "bulwark_fx_catalogue";
  fs::create_directories(dir / "data");
  const char* files[] = {
      R"({"type": "FxBase", "fxs": [{"name": "Spark"}]})",                              // no effect
      R"({"type": "FxBase", "fxs": [{"name": "Spark", "effect": "templates/Nope"}]})",  // missing file
      R"({"type": "FxBase", "fxs": [)",                                               // cut short
  };
  // The asset root belongs to the engine, so it is saved here and put back after the loop. The
  // loop uses EXPECT rather than ASSERT, so a failed case still reaches that cleanup.
  auto root = eng().assets().root();
  eng().assets().setRoot(dir);
  int n = 0;
  for (const char* text : files) {
    const std::string name = "Broken" + std::to_string(n++);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(dir / "data" / (name + ".json")) << text;
    EXPECT_ANY_THROW(eng().assets().load<FxBase>("data/" + name)) << text;
  }
  eng().assets().setRoot(root);
  fs::remove_all(dir);
}

TEST_F(FxTest, EveryCatalogueEffectSpawnsAtItsPoseAndGoesAfterItsDelay) {
  loadLevel();
  auto fxs = context->container().resolve<database::fx::IFxBase>();
  const char* names[] = {"ConfettiShower", "StaggerFx", "ContrAttackParticle", "StaggerParticle", "BloodSquirt"};
  const float delay = 0.5f;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(fxs->Get(names[i]), nullptr);
    const engine::Vec3 at(float(i), 1.f, 2.f * float(i));
    // Using i + 1 keeps the first effect's turn away from zero; an identity turn would pass even
    // if the rotation were ignored.
    const engine::Quat turn = glm::angleAxis(0.3f * float(i + 1), engine::Vec3(0, 1, 0));
    entities::Entity fx = ecs::utils::GameExtensions::CreateParticle(*world, names[i], at, turn, delay);
    eng().runFrame();
    auto* view = ecs::utils::EcsExtensions::GetView<ecs::views::ParticleView>(fx);
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(glm::distance(view->transform().position(), at), 0.f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(view->transform().rotation(), turn)), 1.f, 1e-5f);
    // Taken while the object lives, because the raw view pointer must not be used once the effect
    // is gone.
    engine::WeakRef<engine::Object> object(&view->object());
    // At 60 frames a second a delay of 0.5 s is 30 frames; two more leave room for rounding and
    // removal.
    eng().runFrames(int(delay * 60.f) + 2);
    EXPECT_FALSE(fx.isAlive());
    EXPECT_FALSE(object);
  }
}

}  // namespace
}  // namespace combat_test
