#pragma once
// Small numeric helpers.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "orb_utils/utils/shuffle.hpp"

namespace ecs::utils {

struct CommonExtensions {
  static float Remap01(float value, float max) { return value / max; }
  static float Remap01(int value, int max) { return static_cast<float>(value) / static_cast<float>(max); }
  // Linear, not clamped.
  static float Remap(float value, float from1, float to1, float from2, float to2) {
    return from2 + (value - from1) / (to1 - from1) * (to2 - from2);
  }
  // Sign per component: 1, -1 or 0.
  static engine::Vec2 GetDirection(const engine::Vec2& v) { return {sign(v.x), sign(v.y)}; }

  // The general utility's shuffle: each index drawn uniformly below n from the secure source, so
  // any length works (a single byte per draw would stall past 255 elements).
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    orb_utils::Shuffle(list);
  }

 private:
  static float sign(float x) { return x > 0.f ? 1.f : (x < 0.f ? -1.f : 0.f); }
};

}  // namespace ecs::utils
