// Entity helpers used across the game.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/engine.hpp"
#include "ecs/views/camera_view.hpp"
#include "ecs/views/linkable_view.hpp"
#include "ecs/views/particle_view.hpp"

namespace {

using namespace ecs::game::components;
using ecs::core::ElapsedTimeComponent;
using ecs::core::EventAddComponent;
using ecs::utils::EcsExtensions;

// Checks that its entity's link is already set when Link runs.
class LinkOrderView : public ecs::views::LinkableView {
 public:
  // The base class runs first and the link is read afterwards. The has check matters because get
  // adds a missing component, which would hide an unset link.
  void Link(entities::Entity entity) override {
    LinkableView::Link(entity);
    linkWasSet = entity.has<LinkComponent>() && entity.get<LinkComponent>().View == this;
  }
  bool linkWasSet = false;
};

TEST(EcsExtensionsTest, GetAndFireAndAddTimerHandBackTheEntitysOwnComponent) {
  entities::World world;
  entities::Entity e = world.create();
  // The value is written through the returned reference, so reading it back from the entity shows
  // that no copy was handed out.
  EcsExtensions::GetAndFire<PrefabComponent>(e).Value = "Camera";
  EXPECT_EQ(e.get<PrefabComponent>().Value, "Camera");
  EXPECT_TRUE(e.has<EventAddComponent<PrefabComponent>>());

  EcsExtensions::AddTimer<IsDelayCleanUpComponent>(e).Delay = 3.f;
  EXPECT_EQ(e.get<ElapsedTimeComponent<IsDelayCleanUpComponent>>().Value, 0.f);
  // A value other than zero makes a restart visible: if the second AddTimer reset the timer, 1.5
  // would turn back into 0.
  e.get<ElapsedTimeComponent<IsDelayCleanUpComponent>>().Value = 1.5f;
  EcsExtensions::AddTimer<IsDelayCleanUpComponent>(e);  // an existing timer keeps running
  EXPECT_EQ(e.get<ElapsedTimeComponent<IsDelayCleanUpComponent>>().Value, 1.5f);
  EXPECT_EQ(e.get<IsDelayCleanUpComponent>().Delay, 3.f);

  // A timer is a pair, the delay component and its elapsed time, and both have to go together.
  EcsExtensions::DelTimer<IsDelayCleanUpComponent>(e);
  EXPECT_FALSE(e.has<IsDelayCleanUpComponent>());
  EXPECT_FALSE(e.has<ElapsedTimeComponent<IsDelayCleanUpComponent>>());
}

TEST(EcsExtensionsTest, LookUpsReturnTheNullEntityWhenNothingMatches) {
  entities::World world;
  EXPECT_TRUE(EcsExtensions::GetEntity<PlayerComponent>(world).isNull());
  EXPECT_TRUE(EcsExtensions::GetEntityWithUid(world, ecs::utils::Uid(3)).isNull());
  // Unlike the lookups above, a missing game stage is an error and not a null entity.
  EXPECT_THROW(EcsExtensions::GetGameStage(world), std::logic_error);

  entities::Entity a = world.create();
  // Calling get on a fresh entity adds the component, which is how these entities are set up.
  a.get<UIdComponent>().Value = ecs::utils::Uid(3);
  entities::Entity b = world.create();
  b.get<UIdComponent>().Value = ecs::utils::Uid(4);
  b.get<PlayerComponent>();
  entities::Entity twin = world.create();
  // Shares number 4 with b to settle duplicates: the entity created earlier is returned.
  twin.get<UIdComponent>().Value = ecs::utils::Uid(4);
  EXPECT_EQ(EcsExtensions::GetEntityWithUid(world, ecs::utils::Uid(4)), b);  // the first one
  EXPECT_EQ(EcsExtensions::GetEntityWithUid(world, ecs::utils::Uid(3)), a);
  EXPECT_EQ(EcsExtensions::GetEntity<PlayerComponent>(world), b);
}

TEST(EcsExtensionsTest, SetStageLeavesOnlyTheLastRequest) {
  entities::World world;
  entities::Entity stage = world.create();
  // A default stage component starts at Start, the value expected to be untouched at the end.
  stage.get<GameStageComponent>();
  EcsExtensions::SetStage(world, EGameStage::Pause);
  // The second request overwrites the first in the same ChangeStageComponent, so Pause is lost and
  // only Play remains.
  EcsExtensions::SetStage(world, EGameStage::Play);
  EXPECT_EQ(stage.get<ChangeStageComponent>().Value, EGameStage::Play);
  EXPECT_EQ(stage.get<GameStageComponent>().Value, EGameStage::Start);  // applied by the group later
}

TEST(EcsExtensionsTest, LinkViewSetsTheLinkBeforeTheViewsOwnSetUp) {
  // Made before the object is created, and destroyed last because it is declared first.
  engine::Engine eng;
  entities::World world;
  auto& view = engine::Object::create("V")->addComponent<LinkOrderView>();
  entities::Entity e = world.create();
  EcsExtensions::LinkView(e, &view);
  EXPECT_TRUE(view.linkWasSet);
  EXPECT_EQ(view.Entity, e);
  EXPECT_EQ(EcsExtensions::GetView<LinkOrderView>(e), &view);
  // Asking by the interface gives the same view as asking by its concrete class.
  EXPECT_EQ(EcsExtensions::GetView<ecs::views::ILinkable>(e), &view);
  // a view of another kind is the caller's mistake
  EXPECT_THROW(EcsExtensions::GetView<ecs::views::CameraView>(e), std::logic_error);
  // no view: null, and the link component is there afterwards
  entities::Entity bare = world.create();
  // Asking for a view is not a pure read: on an entity without a link it adds an empty
  // LinkComponent, which changes what filters on that component match.
  EXPECT_EQ(EcsExtensions::GetView<ecs::views::ParticleView>(bare), nullptr);
  EXPECT_TRUE(bare.has<LinkComponent>());
}

}  // namespace
