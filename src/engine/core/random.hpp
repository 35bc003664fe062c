#pragma once
// Random sources. A seeded run routes all three through the seed so it repeats bit for bit.
#include <cstdint>
#include <optional>
#include <random>

#include "engine/core/math.hpp"

namespace engine {

class Random {
 public:
  static int range(int minInclusive, int maxExclusive);  // max <= min gives min
  static float range(float min, float max);              // both ends possible
  static float value();                                  // [0, 1]
  static Vec2 insideUnitCircle();
  // A standard-library engine: seeded from the clock, or from the seed in a seeded run.
  static std::mt19937& standard();
  // Secure source: the operating system's, or derived from the seed in a seeded run.
  static uint64_t secureUniform(uint64_t n);  // uniform in [0, n); n == 0 gives 0
  static void secureBytes(void* out, size_t size);

  static void seed(std::optional<uint64_t> seed);  // none: clock and OS
  static std::optional<uint64_t> currentSeed();
};

}  // namespace engine
