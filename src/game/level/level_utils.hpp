#pragma once
// Geometric helpers for placing things on a level's floor.
#include "engine/core/math.hpp"

namespace ecs::utils {

struct LevelUtils {
  // x in [pos1.x, pos2.x], z in [pos1.z, pos2.z], y = 0.
  static engine::Vec3 CalculateRandomPosition(const engine::Vec3& pos1, const engine::Vec3& pos2);
  // The point at `angle` radians on the horizontal circle of `radius` around `center`.
  static engine::Vec3 RandomPositionFromCircleArea(const engine::Vec3& center, float radius, float angle);
  // Strictly inside the box whose corner pos1 has the smaller x and larger z.
  static bool ValidatePoint(const engine::Vec3& position, const engine::Vec3& pos1, const engine::Vec3& pos2);
};

}  // namespace ecs::utils
