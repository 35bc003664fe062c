/*
 * Picks points on the ground plane and tests them against a box; height plays no part in the test.
 */
#include "game/level/level_utils.hpp"

#include <cmath>

#include "engine/core/random.hpp"

namespace ecs::utils {

engine::Vec3 LevelUtils::CalculateRandomPosition(const engine::Vec3& pos1, const engine::Vec3& pos2) {
  const float x = engine::Random::range(pos1.x, pos2.x);
  const float z = engine::Random::range(pos1.z, pos2.z);
  return {x, 0.f, z};
}

engine::Vec3 LevelUtils::RandomPositionFromCircleArea(const engine::Vec3& center, float radius, float angle) {
  return {center.x + std::cos(angle) * radius, center.y, center.z + std::sin(angle) * radius};
}

// With pos1 (-5, 0, 5) and pos2 (5, 0, -5) the origin passes, but x = 5 fails. Swapped corners
// reject every point.
bool LevelUtils::ValidatePoint(const engine::Vec3& position, const engine::Vec3& pos1, const engine::Vec3& pos2) {
  return pos1.x < position.x && position.x < pos2.x && pos2.z < position.z && position.z < pos1.z;
}

}  // namespace ecs::utils
