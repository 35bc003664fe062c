#pragma once
// Turning fighters along the ground.
#include "engine/core/math.hpp"

namespace game::combat::util {

// The rotation that looks along `direction` with world up; false (out untouched) when the direction
// has no length, which would give no rotation at all.
inline bool LookRotationFlat(const engine::Vec3& direction, engine::Quat& out) {
  if (!(engine::math::length(direction) > 1e-6f)) return false;
  out = engine::math::lookRotation(engine::math::normalize(direction), engine::Vec3(0.f, 1.f, 0.f));
  return true;
}

}  // namespace game::combat::util
