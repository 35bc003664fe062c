// A level built from the test scene: identifiers, links, spawning in the first run, effects.
#include <gtest/gtest.h>

#include "ecs/level_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/views/camera_view.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "ecs/views/nav_mesh_link_view.hpp"
#include "ecs/views/particle_view.hpp"
#include "game/combat/npc/npc_view.hpp"

namespace ecs_test {
namespace {

using ecs::utils::EcsExtensions;
using ecs::utils::GameExtensions;
using ecs::utils::Uid;

// Enemy views come with the enemies' behaviour; the factory finds them by their registered name.
using ecs::views::NpcView;

// Levels are built from a scene, run for some frames and checked through their entities and views.
// Most of the tests start with loadLevel, which must come first because the context and world are
// null until then; it creates the entities, and the first frame spawns the missing views. Two
// tests instead create a bare scene and call the factories on a world of their own, with no game
// context. Identifiers are predictable because the fixture clears the generator before each test.
class LevelTest : public LevelFixture {};

TEST_F(LevelTest, IdentifiersFollowTheFactoryOrder) {
  loadLevel();
  // The text only names the entry in a failure message; what each number belongs to is checked
  // further down.
  struct Expect {
    int uid;
    const char* what;
  } expected[] = {{0, "camera"}, {1, "knight"}, {2, "Trigger_01"}, {3, "Trigger_02"}, {4, "Gap Link"}, {5, "Step Link"}};
  for (const Expect& x : expected) {
    entities::Entity e = EcsExtensions::GetEntityWithUid(*world, Uid(x.uid));
    ASSERT_FALSE(e.isNull()) << x.what;
    EXPECT_EQ(e.get<UIdComponent>().Value.ToString(), "Uid #" + std::to_string(x.uid));
  }
  entities::Entity cam = EcsExtensions::GetEntityWithUid(*world, Uid(0));
  EXPECT_TRUE(cam.has<CameraComponent>());
  EXPECT_EQ(cam.get<PrefabComponent>().Value, "Camera");
  entities::Entity knight = EcsExtensions::GetEntity<PlayerComponent>(*world);
  EXPECT_EQ(knight.get<UIdComponent>().Value, Uid(1));
  EXPECT_TRUE(knight.has<InteractWithTriggerComponent>());
  EXPECT_EQ(knight.get<HpComponent>().Value, 0);
  // No frame has run yet, so the triggers must already be linked to their scene views by the
  // factory itself.
  for (int uid : {2, 3}) {
    entities::Entity t = EcsExtensions::GetEntityWithUid(*world, Uid(uid));
    EXPECT_TRUE(t.has<DistanceTriggerComponent>());
    auto* view = EcsExtensions::GetView<ecs::views::DistanceTriggerView>(t);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Entity, t);
  }
  auto* trigger1 = EcsExtensions::GetView<ecs::views::DistanceTriggerView>(EcsExtensions::GetEntityWithUid(*world, Uid(2)));
  // Ties number 2 to a particular scene object, so a change in the order of the triggers is
  // noticed.
  EXPECT_EQ(trigger1->object().name(), "Trigger_01");
  EXPECT_EQ(trigger1->GetActivatedViews().size(), 2u);
  EXPECT_EQ(trigger1->GetLockable().size(), 1u);
  EXPECT_FLOAT_EQ(trigger1->GetTriggerDistance(), 2.5f);
  // the link's linking gives the entity its crossing time
  entities::Entity gap = EcsExtensions::GetEntityWithUid(*world, Uid(4));
  EXPECT_FLOAT_EQ(gap.get<NavMeshLinkComponent>().Duration, 0.8f);
  EXPECT_FLOAT_EQ(EcsExtensions::GetView<ecs::views::NavMeshLinkView>(gap)->GetPath().evaluate(0.5f), 1.f);
  // game stage, input and level state carry no identifier
  EXPECT_EQ(world->filter<entities::Inc<UIdComponent>>().count(), 6u);
  EXPECT_FALSE(first<InputComponent>().has<UIdComponent>());
}

TEST_F(LevelTest, TestLevelProvidesItsPointsAndWalkableFloor) {
  loadLevel();
  auto sv = context->container().resolve<ecs::utils::ScreenVariables>();
  struct Point {
    const char* key;
    engine::Vec3 at;
  } points[] = {{"PlayerStart", {0, 0, 1}}, {"PlayerFinish", {0, 0, 40}}, {"CameraPreStart", {0, 6, -6}}};
  for (const Point& p : points) EXPECT_EQ(sv->GetTransformPoint(p.key).position(), p.at) << p.key;
  // Stops the test here if the scene brought no mesh, before any sampling is tried.
  ASSERT_NE(engine::nav::currentMesh(), nullptr);
  engine::Vec3 onMesh;
  // The two sampled positions are those of PlayerStart and PlayerFinish, so both ends of the level
  // must be on walkable floor.
  EXPECT_TRUE(engine::nav::samplePosition({0, 0, 1}, onMesh, 0.5f));
  EXPECT_TRUE(engine::nav::samplePosition({0, 0, 40}, onMesh, 0.5f));
}

TEST_F(LevelTest, FirstRunSpawnsAndLinksTheCameraAndTheKnight) {
  loadLevel();
  entities::Entity knight = EcsExtensions::GetEntity<PlayerComponent>(*world);
  // Building the level only requests the knight's prefab; the view does not exist until a frame
  // has run.
  EXPECT_EQ(EcsExtensions::GetView<ecs::views::LinkableView>(knight), nullptr);
  eng().runFrame();
  auto* view = EcsExtensions::GetView<ecs::views::LinkableView>(knight);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Entity, knight);
  EXPECT_EQ(view->object().name(), "Player");
  EXPECT_NE(view->Transform().find("CameraPivot"), nullptr);
  // The request has to be used up by the frame that serves it, or the next frame would spawn a
  // second player.
  EXPECT_FALSE(knight.has<ecs::core::EventAddComponent<PrefabComponent>>());
  entities::Entity cam = EcsExtensions::GetEntity<CameraComponent>(*world);
  EXPECT_NE(EcsExtensions::GetView<ecs::views::CameraView>(cam), nullptr);
  EXPECT_FALSE(cam.has<ecs::core::EventAddComponent<CameraComponent>>());
  // later frames spawn nothing more
  eng().runFrames(3);
  EXPECT_EQ(engine::scenes().findObjectsOfType<ecs::views::CameraView>(true).size(), 1u);
}

TEST_F(LevelTest, EnemyViewsGetEntitiesInactiveOnesIncluded) {
  ASSERT_NE(engine::ComponentRegistry::instance().find(GameExtensions::NPC_VIEW_TYPE), nullptr);
  eng().scenes().createScene("Npcs");
  auto* a = engine::Object::create("A");
  a->addComponent<NpcView>();
  auto* b = engine::Object::create("B");
  b->addComponent<NpcView>();
  // An inactive object has to receive an entity too, hence the count of two below.
  b->setActive(false);
  // Has a linkable view of another type, so counting it as an enemy would make three.
  engine::Object::create("NotAnEnemy")->addComponent<ecs::views::LinkableView>();
  entities::World w;
  GameExtensions::CreateNpcs(w);
  auto npcs = w.filter<entities::Inc<NpcComponent>>();
  ASSERT_EQ(npcs.count(), 2u);
  for (size_t i = 0; i < npcs.count(); ++i) {
    entities::Entity e = npcs.entity(i);
    EXPECT_EQ(npcs.get<NpcComponent>(i).State, ENpcState::Idle);
    EXPECT_TRUE(e.has<HpComponent>());
    // Numbers start at 0 here because only the enemy factory runs, with no camera or knight before
    // it; the first enemy gets 0 and the second 1.
    EXPECT_EQ(e.get<UIdComponent>().Value, Uid(static_cast<int>(i)));
    EXPECT_EQ(EcsExtensions::GetView<NpcView>(e)->Entity, e);
  }
}

TEST_F(LevelTest, SceneWithoutViewsBuildsOnlyTheSingleEntities) {
  eng().scenes().createScene("Empty");
  entities::World w;
  GameExtensions::CreateEcsEntities(w);
  // The game-stage entity is not among them, as loadLevel adds that one separately. Triggers,
  // links and enemies need views in the scene, and there are none.
  EXPECT_EQ(w.entityCount(), 4u);  // input, level state, camera, knight
  EXPECT_EQ(EcsExtensions::GetEntity<LevelStateComponent>(w).get<LevelStateComponent>().State, ELevelState::Start);
}

TEST_F(LevelTest, EffectAndItsViewGoInTheFirstRunPastTheirDelay) {
  loadLevel();
  const engine::Vec3 at(1, 2, 3);
  const engine::Quat turn = glm::angleAxis(glm::radians(90.f), engine::Vec3(0, 1, 0));
  entities::Entity fx = GameExtensions::CreateParticle(*world, "StaggerFx", at, turn, 3.f);
  EXPECT_FALSE(fx.has<UIdComponent>());  // never saved
  EXPECT_EQ(fx.get<ParticleComponent>().Pos, at);
  EXPECT_TRUE(fx.has<ecs::core::EventAddComponent<ParticleComponent>>());
  // The position is kept in the particle component and also sent as a set-position event, for the
  // view that is spawned later.
  EXPECT_EQ(fx.get<EventSetPositionComponent>().Value, at);
  EXPECT_EQ(fx.get<EventSetRotationComponent>().Value, turn);

  eng().runFrame();
  auto* view = EcsExtensions::GetView<ecs::views::ParticleView>(fx);
  ASSERT_NE(view, nullptr);
  // A weak reference can be tested after the object is destroyed, when the raw view pointer must
  // no longer be used.
  engine::WeakRef<engine::Object> object(&view->object());

  // the frame in which the elapsed time first exceeds the delay
  const float dt = engine::Time::deltaTime();
  float elapsed = dt;  // the first run already counted
  int framesLeft = 0;
  // The comparison is strict, so an effect at exactly 3 seconds still lives. With a step of 0.5,
  // elapsed starts at 0.5 and needs six more steps to reach 3.5, so framesLeft is 6. The steps are
  // added one by one so that rounding builds up as it does in a running timer.
  while (!(elapsed > 3.f)) {
    elapsed += dt;
    ++framesLeft;
  }
  // Stops one frame short: in the example, five frames run with the effect alive and the sixth
  // removes it.
  eng().runFrames(framesLeft - 1);
  EXPECT_TRUE(fx.isAlive());
  EXPECT_TRUE(object);
  eng().runFrame();
  // The entity and its scene object must go in the same frame, leaving neither behind without the
  // other.
  EXPECT_FALSE(fx.isAlive());
  EXPECT_FALSE(object);
}

}  // namespace
}  // namespace ecs_test
