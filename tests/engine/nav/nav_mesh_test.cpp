// The mesh builder and path queries on geometry made in code.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/nav/nav_mesh.hpp"

using engine::Mat4;
using engine::Vec3;
using namespace engine::nav;

namespace {

NavBuildSettings agent() {
  NavBuildSettings s;
  s.agentRadius = 0.4f;
  s.agentHeight = 2.f;
  s.agentClimb = 0.4f;
  s.agentSlope = 45.f;
  return s;
}

// Two 6 m wide floors (top at y = 0) with a 3 m gap, a ramp up to a platform beside floor B,
// and a high platform beside floor A that nothing reaches.
NavGeometry level() {
  NavGeometry g;
  const Mat4 id(1.f);
  g.addBox(id, Vec3(0, -0.1f, 10), Vec3(6, 0.2f, 20));   // A: z 0..20
  g.addBox(id, Vec3(0, -0.1f, 33), Vec3(6, 0.2f, 20));   // B: z 23..43
  g.addRamp(id, Vec3(5, 0, 30), Vec3(4, 1.5f, 6));        // x 3..7, z 27..33, rising to 1.5
  g.addBox(id, Vec3(5, 0.75f, 36), Vec3(4, 1.5f, 6));     // its landing: top 1.5, z 33..39
  g.addBox(id, Vec3(6, 0.9f, 6), Vec3(3, 2.f, 4));        // unreachable: top 1.9 beside A
  return g;
}

NavLinkDesc gapLink(uint32_t id) {
  NavLinkDesc l;
  l.start = Vec3(0, 0, 19.5f);
  l.end = Vec3(0, 0, 23.5f);
  l.radius = 0.5f;
  l.userId = id;
  return l;
}

}  // namespace

TEST(NavMesh, BuildsAndCrossesTheGapOnlyThroughTheLink) {
  std::string error;
  auto mesh = NavMesh::build(level(), {gapLink(77)}, agent(), &error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_GT(mesh->polyCount(), 0);
  EXPECT_EQ(mesh->linkCount(), 1);

  NavPath path;
  ASSERT_TRUE(mesh->findPath(Vec3(0, 0, 2), Vec3(0, 0, 40), path));
  EXPECT_TRUE(path.found);
  EXPECT_FALSE(path.partial);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_TRUE(path.flags.front() & kCornerStart);
  EXPECT_TRUE(path.flags.back() & kCornerEnd);
  EXPECT_NEAR(path.corners.back().z, 40.f, 0.05f);
  int links = 0;
  for (size_t i = 0; i < path.corners.size(); ++i)
    if (path.flags[i] & kCornerLink) {
      ++links;
      EXPECT_EQ(path.linkIds[i], 77u);
      EXPECT_NEAR(path.corners[i].z, 19.5f, 0.15f);
      EXPECT_NEAR(path.corners[i + 1].z, 23.5f, 0.15f);  // the far end follows
    }
  EXPECT_EQ(links, 1);
  EXPECT_NEAR(path.length(), 38.f, 0.5f);

  // Without the link the goal is unreachable: a partial path that stops at A's eroded edge.
  auto noLink = NavMesh::build(level(), {}, agent());
  ASSERT_TRUE(noLink);
  ASSERT_TRUE(noLink->findPath(Vec3(0, 0, 2), Vec3(0, 0, 40), path));
  EXPECT_TRUE(path.partial);
  EXPECT_LT(path.corners.back().z, 20.f);
}

TEST(NavMesh, RampsConnectAndHighGroundDoesNot) {
  auto mesh = NavMesh::build(level(), {gapLink(1)}, agent());
  ASSERT_TRUE(mesh);
  NavPath path;
  ASSERT_TRUE(mesh->findPath(Vec3(0, 0, 25), Vec3(5, 1.5f, 37), path));
  EXPECT_FALSE(path.partial);
  EXPECT_NEAR(path.corners.back().y, 1.5f, 0.25f);

  ASSERT_TRUE(mesh->findPath(Vec3(0, 0, 2), Vec3(6, 1.9f, 6), path));
  EXPECT_TRUE(path.partial);
}

TEST(NavMesh, SamplingAndBadInput) {
  auto mesh = NavMesh::build(level(), {}, agent());
  ASSERT_TRUE(mesh);
  Vec3 p;
  EXPECT_TRUE(mesh->samplePosition(Vec3(1, 0.5f, 10), p));
  EXPECT_NEAR(p.x, 1.f, 0.01f);
  EXPECT_NEAR(p.y, 0.f, 0.2f);  // the surface sits about one cell above the top
  EXPECT_FALSE(mesh->samplePosition(Vec3(40, 0, 10), p));  // far off to the side
  NavPath path;
  EXPECT_FALSE(mesh->findPath(Vec3(0, 0, 2), Vec3(40, 0, 10), path));
  EXPECT_FALSE(path.found);

  std::string error;
  EXPECT_FALSE(NavMesh::build(NavGeometry{}, {}, agent(), &error));
  EXPECT_NE(error.find("no walkable geometry"), std::string::npos);
  // A slab tilted past the walkable slope gives no surface.
  NavGeometry steep;
  steep.addBox(glm::rotate(Mat4(1.f), glm::radians(60.f), Vec3(1, 0, 0)), Vec3(0), Vec3(4, 0.2f, 4));
  EXPECT_FALSE(NavMesh::build(steep, {}, agent(), &error));
}

TEST(NavMesh, TransformedBoxesAreBuiltInWorldSpace) {
  NavGeometry g;
  const Mat4 world = glm::translate(Mat4(1.f), Vec3(100, 5, -50)) *
                     glm::rotate(Mat4(1.f), glm::radians(90.f), Vec3(0, 1, 0));
  g.addBox(world, Vec3(0, -0.1f, 0), Vec3(4, 0.2f, 20));  // rotated: long along x
  auto mesh = NavMesh::build(g, {}, agent());
  ASSERT_TRUE(mesh);
  Vec3 p;
  EXPECT_TRUE(mesh->samplePosition(Vec3(108, 5, -50), p));
  EXPECT_FALSE(mesh->samplePosition(Vec3(100, 5, -58), p));
}
