// Agents on a scene's mesh: two floors joined by a link (assets/scenes/NavTest.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_components.hpp"
#include "engine/nav/nav_system.hpp"

using engine::Vec3;
using namespace engine::nav;

namespace {

constexpr float kLinkStartZ = 19.5f, kLinkEndZ = 23.5f;

class NavAgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerNavTypes();
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.seed = 7;
    engine_ = std::make_unique<engine::Engine>(cfg);
    engine::log::setEcho(false);
    engine_->scenes().loadScene("NavTest");
    agent_ = engine_->scenes().find("Walker")->getComponent<NavAgent>();
    goal_ = engine_->scenes().find("Goal")->transform().position();
    link_ = engine_->scenes().find("Gap Link")->getComponent<NavLink>();
    ASSERT_TRUE(agent_ && link_);
  }
  void TearDown() override {
    engine_.reset();
    engine::log::setEcho(true);
  }
  Vec3 pos() const { return agent_->transform().position(); }
  bool runUntil(const std::function<bool()>& done, int maxFrames = 60 * 30) {
    return engine_->runUntil(done, maxFrames);
  }
  bool arrived() const {
    return agent_->hasPath() && agent_->remainingDistance() <= agent_->stoppingDistance + 0.01f &&
           glm::length(agent_->velocity()) < 1e-4f;
  }
  // Carries the agent across its link the way the game does: a straight line over `frames` frames.
  void carryAcross(int frames) {
    const Vec3 from = pos();
    const Vec3 to = agent_->currentOffMeshLinkData().endPos + Vec3(0, agent_->baseOffset, 0);
    for (int i = 1; i <= frames; ++i) {
      agent_->transform().setPosition(from + (to - from) * (float(i) / frames));
      engine_->runFrame();
    }
  }

  std::unique_ptr<engine::Engine> engine_;
  NavAgent* agent_ = nullptr;
  NavLink* link_ = nullptr;
  Vec3 goal_{0.f};
};

TEST_F(NavAgentTest, MeshComesWithTheSceneAndGoesWithIt) {
  ASSERT_NE(currentMesh(), nullptr);
  EXPECT_EQ(currentMesh()->linkCount(), 1);
  EXPECT_TRUE(agent_->isOnNavMesh());
  Vec3 out;
  EXPECT_TRUE(samplePosition(Vec3(1, 0, 30), out, 1.f));
  EXPECT_FALSE(samplePosition(Vec3(0, 0, 21.5f), out, 0.5f));  // the gap

  // An additive scene brings a floor; unloading it takes the floor away again.
  EXPECT_FALSE(samplePosition(Vec3(30, 0, 10), out, 1.f));
  engine_->scenes().loadScene("NavTestExtra", engine::LoadSceneMode::Additive);
  EXPECT_TRUE(samplePosition(Vec3(30, 0, 10), out, 1.f));
  EXPECT_TRUE(samplePosition(Vec3(1, 0, 30), out, 1.f));
  EXPECT_TRUE(agent_->isOnNavMesh());
  engine_->scenes().unloadSceneAsync("NavTestExtra");
  engine_->runFrames(3);
  EXPECT_FALSE(samplePosition(Vec3(30, 0, 10), out, 1.f));

  engine_->scenes().loadScene("NavTestEmpty");
  EXPECT_EQ(currentMesh(), nullptr);
}

TEST_F(NavAgentTest, CrossesALinkThatTheCallerCarriesItOver) {
  ASSERT_TRUE(agent_->setDestination(goal_));
  EXPECT_FALSE(agent_->pathPending());
  EXPECT_NEAR(agent_->remainingDistance(), 38.f, 0.6f);
  ASSERT_TRUE(runUntil([&] { return agent_->isOnOffMeshLink(); }));

  // It stands at the link's start with the link's data as declared.
  EXPECT_NEAR(pos().z, kLinkStartZ, 0.3f);
  const OffMeshLinkData& data = agent_->currentOffMeshLinkData();
  EXPECT_TRUE(data.valid);
  EXPECT_EQ(data.link(), link_);
  EXPECT_NEAR(glm::distance(data.startPos, Vec3(0, 0, kLinkStartZ)), 0.f, 1e-4f);
  EXPECT_NEAR(glm::distance(data.endPos, Vec3(0, 0, kLinkEndZ)), 0.f, 1e-4f);
  EXPECT_EQ(data.link()->object().name(), "Gap Link");

  // On the link it waits for the caller and never moves by itself; a scene without geometry
  // loading meanwhile (a menu) leaves the mesh and the crossing alone.
  const Vec3 waiting = pos();
  const uint64_t version = NavSystem::get().meshVersion();
  engine_->scenes().loadScene("NavTestEmpty", engine::LoadSceneMode::Additive);
  engine_->runFrames(20);
  EXPECT_TRUE(agent_->isOnOffMeshLink());
  EXPECT_EQ(pos(), waiting);
  EXPECT_EQ(NavSystem::get().meshVersion(), version);

  carryAcross(30);
  EXPECT_TRUE(agent_->isOnOffMeshLink());  // still, until told
  EXPECT_NEAR(pos().z, kLinkEndZ, 1e-3f);
  agent_->completeOffMeshLink();
  EXPECT_FALSE(agent_->isOnOffMeshLink());
  EXPECT_FALSE(agent_->currentOffMeshLinkData().valid);

  ASSERT_TRUE(runUntil([&] { return arrived(); }));
  EXPECT_NEAR(glm::distance(pos(), goal_), agent_->stoppingDistance, 0.15f);
  EXPECT_LE(agent_->remainingDistance(), agent_->stoppingDistance + 0.01f);
  // Arrived agents stay put.
  const Vec3 there = pos();
  engine_->runFrames(30);
  EXPECT_NEAR(glm::distance(pos(), there), 0.f, 1e-4f);
}

TEST_F(NavAgentTest, CrossingBackwardsKeepsTheLinkEndsAsDeclared) {
  ASSERT_TRUE(agent_->warp(Vec3(0, 0, 30)));
  ASSERT_TRUE(agent_->setDestination(Vec3(0, 0, 10)));
  ASSERT_TRUE(runUntil([&] { return agent_->isOnOffMeshLink(); }));
  EXPECT_NEAR(pos().z, kLinkEndZ, 0.3f);  // it reached the declared end first
  const OffMeshLinkData& data = agent_->currentOffMeshLinkData();
  EXPECT_EQ(data.link(), link_);
  EXPECT_NEAR(data.startPos.z, kLinkStartZ, 1e-4f);
  EXPECT_NEAR(data.endPos.z, kLinkEndZ, 1e-4f);

  const Vec3 from = pos(), to(0, agent_->baseOffset, kLinkStartZ);
  for (int i = 1; i <= 20; ++i) {
    agent_->transform().setPosition(from + (to - from) * (float(i) / 20));
    engine_->runFrame();
  }
  agent_->completeOffMeshLink();
  ASSERT_TRUE(runUntil([&] { return arrived(); }));
  EXPECT_NEAR(glm::distance(pos(), Vec3(0, pos().y, 10)), agent_->stoppingDistance, 0.15f);
}

TEST_F(NavAgentTest, CrossesByItselfWithAutomaticTraversal) {
  agent_->autoTraverseOffMeshLink = true;
  ASSERT_TRUE(agent_->setDestination(goal_));
  bool sawLink = false;
  ASSERT_TRUE(runUntil([&] {
    sawLink = sawLink || agent_->isOnOffMeshLink();
    return arrived();
  }));
  EXPECT_TRUE(sawLink);
  EXPECT_NEAR(glm::distance(pos(), goal_), agent_->stoppingDistance, 0.15f);
}

TEST_F(NavAgentTest, StopsAndResumes) {
  ASSERT_TRUE(agent_->setDestination(Vec3(0, 0, 15)));
  engine_->runFrames(60);
  const Vec3 moving = pos();
  EXPECT_GT(moving.z, 3.f);
  agent_->setIsStopped(true);
  engine_->runFrames(30);
  EXPECT_EQ(pos(), moving);
  EXPECT_EQ(agent_->velocity(), Vec3(0.f));
  EXPECT_TRUE(agent_->hasPath());  // keeps its destination
  agent_->setIsStopped(false);
  ASSERT_TRUE(runUntil([&] { return arrived(); }));
  EXPECT_NEAR(pos().z, 15.f - agent_->stoppingDistance, 0.15f);
}

TEST_F(NavAgentTest, FacesItsHeadingAndAdoptsOutsideMoves) {
  agent_->transform().setRotation(engine::math::lookRotation(Vec3(1, 0, 0)));
  ASSERT_TRUE(agent_->setDestination(Vec3(0, 0, 15)));
  engine_->runFrames(60);
  EXPECT_GT(agent_->transform().forward().z, 0.99f);  // turned toward +z at 360 degrees/s

  // The level start places the agent from outside: it continues from there, not from before.
  agent_->transform().setPosition(Vec3(2, 0, 8));
  engine_->runFrame();
  EXPECT_NEAR(pos().x, 2.f, 0.2f);
  EXPECT_NEAR(pos().z, 8.f, 0.2f);
  ASSERT_TRUE(runUntil([&] { return arrived(); }));
  EXPECT_NEAR(glm::distance(pos(), Vec3(0, pos().y, 15)), agent_->stoppingDistance, 0.15f);
}

TEST_F(NavAgentTest, DestinationsOffTheMeshAreRefusedWithAnError) {
  ASSERT_TRUE(agent_->setDestination(Vec3(0, 0, 15)));
  engine::LogCapture log;
  EXPECT_FALSE(agent_->setDestination(Vec3(50, 0, 100)));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[NavAgent] Can't set destination"));
  EXPECT_TRUE(log.contains("off the navigation mesh"));
  // The previous goal still stands.
  EXPECT_NEAR(agent_->destination().z, 15.f, 0.05f);
  ASSERT_TRUE(runUntil([&] { return arrived(); }));

  // Warps: onto the mesh works, off it is refused and leaves the agent where it was.
  EXPECT_TRUE(agent_->warp(Vec3(1, 0, 30)));
  EXPECT_NEAR(pos().z, 30.f, 0.05f);
  log.clear();
  EXPECT_FALSE(agent_->warp(Vec3(0, 0, 60)));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[NavAgent] Can't warp"));
  EXPECT_NEAR(pos().z, 30.f, 0.05f);
}

TEST_F(NavAgentTest, DisabledAgentsAndMissingMeshesDoNothing) {
  ASSERT_TRUE(agent_->setDestination(goal_));
  agent_->setEnabled(false);
  const Vec3 before = pos();
  engine_->runFrames(30);
  EXPECT_EQ(pos(), before);
  engine::LogCapture log;
  EXPECT_FALSE(agent_->setDestination(goal_));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[NavAgent]"));
  // Enabling places it on the mesh at its transform.
  agent_->transform().setPosition(Vec3(-1, 0.3f, 5));
  agent_->setEnabled(true);
  EXPECT_TRUE(agent_->isOnNavMesh());
  EXPECT_NEAR(pos().x, -1.f, 0.05f);
  EXPECT_NEAR(pos().y, 0.f, 0.2f);

  // A scene without geometry has no mesh: the agent reports it, nothing crashes.
  engine_->scenes().loadScene("NavTestEmpty");
  auto* lonely = engine_->scenes().find("Lonely Walker")->getComponent<NavAgent>();
  log.clear();
  EXPECT_FALSE(lonely->setDestination(Vec3(1, 0, 1)));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "there is no navigation mesh"));
  EXPECT_FALSE(lonely->warp(Vec3(0)));
  engine_->runFrames(5);
}

TEST_F(NavAgentTest, DisabledAgentsLetGoOfAMeshThatIsReplacedOrReleased) {
  ASSERT_TRUE(agent_->setDestination(goal_));
  agent_->setEnabled(false);
  // An additive load rebuilds the mesh and frees the old one while the agent is disabled.
  engine_->scenes().loadScene("NavTestExtra", engine::LoadSceneMode::Additive);
  EXPECT_TRUE(agent_->warp(Vec3(0, 0, 5)));
  EXPECT_NEAR(pos().z, 5.f, 0.05f);
  agent_->setEnabled(true);
  EXPECT_TRUE(agent_->setDestination(goal_));
  agent_->setEnabled(false);
  // A scene without geometry releases the mesh altogether (the agent's object stays).
  agent_->object().dontDestroyOnLoad();
  engine_->scenes().loadScene("NavTestEmpty");
  ASSERT_EQ(currentMesh(), nullptr);
  engine::LogCapture log;
  EXPECT_FALSE(agent_->warp(Vec3(0, 0, 5)));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "there is no navigation mesh"));
}

TEST_F(NavAgentTest, ARebuildDuringALinkCrossingNeverUndoesIt) {
  struct Case {
    const char* name;
    bool automatic;
    bool dropFarFloor;  // the rebuilt mesh has no floor at the link's far end
  };
  const Case cases[] = {
      {"carried by the caller", false, false},
      {"crossing by itself", true, false},
      {"far end gone", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    SetUp();
    agent_->autoTraverseOffMeshLink = c.automatic;
    ASSERT_TRUE(agent_->setDestination(goal_));
    ASSERT_TRUE(runUntil([&] { return agent_->isOnOffMeshLink(); }));
    if (c.automatic) {
      engine_->runFrames(20);  // part way over the gap
    } else {
      const Vec3 from = pos(), mid(0, agent_->baseOffset, 21.5f);
      for (int i = 1; i <= 10; ++i) {
        agent_->transform().setPosition(from + (mid - from) * (float(i) / 10));
        engine_->runFrame();
      }
    }
    ASSERT_TRUE(agent_->isOnOffMeshLink());
    const Vec3 during = pos();
    ASSERT_GT(during.z, kLinkStartZ + 0.5f);
    if (c.dropFarFloor) {
      engine_->scenes().find("FloorB")->destroy();
      engine_->runFrame();
      NavSystem::get().rebuild();
      EXPECT_FALSE(agent_->isOnOffMeshLink());  // completed at its far end, not undone
      EXPECT_NEAR(pos().z, kLinkEndZ, 0.15f);
      continue;
    }
    engine_->scenes().loadScene("NavTestExtra", engine::LoadSceneMode::Additive);
    EXPECT_TRUE(agent_->isOnOffMeshLink());
    EXPECT_EQ(agent_->currentOffMeshLinkData().link(), link_);
    EXPECT_GE(pos().z, during.z);
    if (!c.automatic) {
      carryAcross(10);
      agent_->completeOffMeshLink();
    }
    float lowest = pos().z;
    ASSERT_TRUE(runUntil([&] {
      lowest = std::min(lowest, pos().z);
      return arrived();
    }));
    EXPECT_GE(lowest, during.z);
    EXPECT_NEAR(glm::distance(pos(), goal_), agent_->stoppingDistance, 0.15f);
  }
}

}  // namespace
