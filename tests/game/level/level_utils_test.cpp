// Geometric helpers for the level's floor.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "game/level/level_utils.hpp"

namespace level_test {
namespace {

using ecs::utils::LevelUtils;
using engine::Vec3;

TEST(LevelUtilsTest, RandomPositionsStayInTheBoxOnTheFloor) {
  engine::EngineConfig cfg;
  // A fixed seed makes the 200 draws the same on each run.
  cfg.seed = 3;
  engine::Engine e(cfg);
  for (int i = 0; i < 200; ++i) {
    const Vec3 p = LevelUtils::CalculateRandomPosition({-2.f, 5.f, 1.f}, {3.f, 9.f, 4.f});
    EXPECT_GE(p.x, -2.f);
    EXPECT_LE(p.x, 3.f);
    EXPECT_GE(p.z, 1.f);
    EXPECT_LE(p.z, 4.f);
    // The corners lie at heights 5 and 9, yet the result is on the floor at 0.
    EXPECT_EQ(p.y, 0.f);
  }
}

TEST(LevelUtilsTest, CirclePointAndStrictBox) {
  // A quarter turn at radius 2 from (1, 2, 3) adds nothing to x and 2 to z, giving (1, 2, 5).
  const Vec3 c = LevelUtils::RandomPositionFromCircleArea({1.f, 2.f, 3.f}, 2.f, float(M_PI) / 2.f);
  EXPECT_NEAR(c.x, 1.f, 1e-5f);
  EXPECT_EQ(c.y, 2.f);
  EXPECT_NEAR(c.z, 5.f, 1e-5f);
  struct Case {
    Vec3 p;
    bool inside;
  } cases[] = {{{0.f, 0.f, 0.f}, true}, {{-1.f, 0.f, 0.f}, false}, {{0.f, 0.f, 1.f}, false},
               {{1.f, 7.f, -1.f}, false}, {{0.99f, 7.f, -0.99f}, true}};
  // Points on an edge count as outside, and height is ignored: y = 7 passes between corners at 0.
  for (const Case& k : cases)  // corner 1 has the smaller x and larger z
    EXPECT_EQ(LevelUtils::ValidatePoint(k.p, {-1.f, 0.f, 1.f}, {1.f, 0.f, -1.f}), k.inside) << k.p.x << "," << k.p.z;
}

}  // namespace
}  // namespace level_test
