// Crossing the test level's navigation links: the knight's agent walks, the systems group carries it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ecs/level_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/nav_mesh_link_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"

namespace level_test {
namespace {

using namespace ecs::game::components;
using ecs::core::ElapsedTimeComponent;
using ecs::utils::EcsExtensions;
using ecs::views::NavMeshLinkView;
using engine::Vec3;
using engine::nav::NavAgent;

// The knight's view as far as links care: a view with a navigation agent.
class TestKnightView : public ecs::views::LinkableView, public ecs::views::IHasNavMeshAgent {
 public:
  NavAgent* GetAgent() const override { return getComponent<NavAgent>(); }
};

constexpr float kBaseOffset = 0.2f;
constexpr float kGapStartZ = 19.5f, kGapEndZ = 23.5f;

class LinksFixture : public ecs_test::LevelFixture {
 public:
  void build(float fromZ) {
    loadLevel();
    eng().runFrames(1);
    knight = first<PlayerComponent>();
    engine::Object* o = engine::Object::create("TestKnight");
    o->transform().setPosition({0.f, kBaseOffset, fromZ});
    agent = &o->addComponent<NavAgent>();
    agent->baseOffset = kBaseOffset;
    agent->autoTraverseOffMeshLink = false;  // the level start switches it off: links are ours
    view = &o->addComponent<TestKnightView>();
    EcsExtensions::LinkView(knight, view);
    gap = eng().scenes().find("Gap Link")->getComponent<NavMeshLinkView>();
    ASSERT_NE(gap, nullptr);
    eng().scenes().find("Triggers")->setActive(false);  // no stops on this walk
  }
  bool crossing() const { return knight.has<EventOnNavMeshLinkComponent>(); }
  Vec3 pos() const { return view->Transform().position(); }

  entities::Entity knight;
  NavAgent* agent = nullptr;
  TestKnightView* view = nullptr;
  NavMeshLinkView* gap = nullptr;
};

struct LinkCase {
  const char* name;
  float fromZ, toZ;                          // where the knight starts and where it walks
  std::function<void(LinksFixture&)> arrange;  // before the walk
  float endZ;                                // the far end the crossing heads for
  bool followsCurve;                         // false: put at the far end in the first run
  const char* error;
};

class LinkCases : public LinksFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkCases, CrossAlongTheCurveAndHandBackToTheAgent) {
  const LinkCase& c = GetParam();
  build(c.fromZ);
  if (c.arrange) c.arrange(*this);
  eng().runFrames(1);  // removals of the arrangement take effect
  engine::LogCapture log;
  ASSERT_TRUE(agent->setDestination({0.f, 0.f, c.toZ}));

  // The agent stops on the link in the animate phase; the next run starts the crossing and
  // advances it at once (a crossing without time also ends in it).
  Vec3 before = pos();
  bool waited = false;
  ASSERT_TRUE(eng().runUntil(
      [&] {
        if (crossing() || (waited && !agent->isOnOffMeshLink())) return true;
        waited = agent->isOnOffMeshLink();
        before = pos();
        return false;
      },
      60 * 30));
  const Vec3 target(0.f, kBaseOffset, c.endZ);
  if (!c.followsCurve) {
    EXPECT_FALSE(crossing());
    EXPECT_FALSE(agent->isOnOffMeshLink());  // handed back at once
    EXPECT_LT(std::abs(pos().z - c.endZ), 0.25f);  // at the far end, where the agent walks on
    if (c.error)
      EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.error));
    else
      EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    return;
  }
  ASSERT_TRUE(crossing());
  const EventOnNavMeshLinkComponent event = knight.get<EventOnNavMeshLinkComponent>();
  EXPECT_EQ(event.LinkView, gap);
  EXPECT_NEAR(glm::distance(event.To, Vec3(0.f, 0.f, c.endZ)), 0.f, 1e-4f);
  EXPECT_NEAR(glm::distance(event.From, before), 0.f, 1e-4f);

  const float duration = gap->GetDuration();
  const float dt = engine::Time::deltaTime();
  float elapsed = 0.f;
  int runs = 0;
  float peak = 0.f;
  for (;;) {
    elapsed += dt;
    ++runs;
    const float t = elapsed / duration;
    if (t >= 1.f) {
      // placed at the far end at agent height; the agent took over later in the same frame
      EXPECT_LT(std::abs(pos().z - c.endZ), 0.25f);
      break;
    }
    const Vec3 expected = event.From + t * (target - event.From) + Vec3(0.f, gap->GetPath().evaluate(t), 0.f);
    ASSERT_NEAR(glm::distance(pos(), expected), 0.f, 1e-4f) << "run " << runs;
    peak = std::max(peak, pos().y);
    ASSERT_TRUE(crossing()) << "run " << runs;
    ASSERT_LT(runs, 1000);
    eng().runFrames(1);
  }
  EXPECT_NEAR(runs, 48, 1);  // 0.8 s at 60 runs a second, as the summed frame times reach it
  EXPECT_FALSE(crossing());
  EXPECT_FALSE(knight.has<ElapsedTimeComponent<EventOnNavMeshLinkComponent>>());
  EXPECT_FALSE(agent->isOnOffMeshLink());
  EXPECT_NEAR(peak, (event.From.y + target.y) / 2.f + 1.f, 0.02f);  // the hop's top, halfway
  // the agent walks on from the far end
  eng().runFrames(30);
  EXPECT_GT(std::abs(pos().z - c.endZ), 0.5f);
  EXPECT_FALSE(crossing());
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    TestLevel, LinkCases,
    ::testing::Values(
        LinkCase{"entered_at_its_start", 1.f, 30.f, nullptr, kGapEndZ, true, nullptr},
        LinkCase{"entered_at_its_end", 30.f, 10.f, nullptr, kGapStartZ, true, nullptr},
        LinkCase{"no_time_to_cross", 1.f, 30.f, [](LinksFixture& f) { f.gap->Entity.get<NavMeshLinkComponent>().Duration = 0.f; },
                 kGapEndZ, false, nullptr},
        LinkCase{"negative_time", 1.f, 30.f, [](LinksFixture& f) { f.gap->Entity.get<NavMeshLinkComponent>().Duration = -1.f; },
                 kGapEndZ, false, nullptr},
        LinkCase{"link_view_without_entity", 1.f, 30.f, [](LinksFixture& f) { f.gap->Entity = {}; }, kGapEndZ, false,
                 "[NavMeshLinkLerpSystem] Link 'Gap Link' has no entity"},
        LinkCase{"link_without_view", 1.f, 30.f,
                 [](LinksFixture& f) {
                   f.gap->Entity.destroy();
                   f.gap->object().removeComponent(*f.gap);
                 },
                 kGapEndZ, false, "[NavMeshLinkListener] Link 'Gap Link' has no NavMeshLinkView"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(LinksFixture, PositionAndRotationRequestsApplyInOneRunAndWaitForTheirView) {
  loadLevel();
  const engine::Quat turned = glm::angleAxis(1.f, Vec3(0.f, 1.f, 0.f));
  engine::Object* placed = engine::Object::create("Placed");
  entities::Entity e = world->create();
  EcsExtensions::LinkView(e, &placed->addComponent<ecs::views::LinkableView>());
  e.get<EventSetPositionComponent>().Value = {0.f, 1.f, 3.f};
  e.get<EventSetRotationComponent>().Value = turned;
  entities::Entity viewless = world->create();
  viewless.get<LinkComponent>();
  viewless.get<EventSetPositionComponent>().Value = {5.f, 0.f, 5.f};
  eng().runFrames(1);
  EXPECT_FALSE(e.has<EventSetPositionComponent>());
  EXPECT_FALSE(e.has<EventSetRotationComponent>());
  EXPECT_NEAR(glm::distance(placed->transform().position(), Vec3(0.f, 1.f, 3.f)), 0.f, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(placed->transform().rotation(), turned)), 1.f, 1e-5f);
  EXPECT_TRUE(viewless.has<EventSetPositionComponent>());
  engine::Object* late = engine::Object::create("Late");
  EcsExtensions::LinkView(viewless, &late->addComponent<ecs::views::LinkableView>());
  eng().runFrames(1);
  EXPECT_FALSE(viewless.has<EventSetPositionComponent>());
  EXPECT_EQ(late->transform().position(), Vec3(5.f, 0.f, 5.f));
}

// A pause stops game time: a crossing holds where it is and goes on from there once play resumes.
TEST_F(LinksFixture, ACrossingWaitsWhileTheGameIsPaused) {
  build(1.f);
  eng().runFrames(1);
  ASSERT_TRUE(agent->setDestination({0.f, 0.f, 30.f}));
  ASSERT_TRUE(eng().runUntil([&] { return crossing(); }, 60 * 30));
  eng().runFrames(10);
  EcsExtensions::SetStage(*world, EGameStage::Pause);
  eng().runFrames(1);
  const Vec3 held = pos();
  eng().runFrames(120);
  EXPECT_NEAR(glm::distance(pos(), held), 0.f, 1e-5f);
  EXPECT_TRUE(crossing());
  EcsExtensions::SetStage(*world, EGameStage::Play);
  ASSERT_TRUE(eng().runUntil([&] { return !crossing(); }, 60 * 2));
  EXPECT_GT(std::abs(pos().z - held.z), 0.5f);
  EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

}  // namespace
}  // namespace level_test
