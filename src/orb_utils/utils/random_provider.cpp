/*
 * Puts two random sources behind one interface: one draws from its own Mersenne Twister, the other
 * forwards to the engine. In the first, the draws share the _random state, so the order of calls
 * decides what a given seed produces.
 */
#include "orb_utils/utils/random_provider.hpp"

#include <cmath>

#include "engine/core/random.hpp"

namespace orb_utils::random_provider {

SystemRandomProvider::SystemRandomProvider() : _random(engine::Random::standard()()) {}

double SystemRandomProvider::unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(_random); }

float SystemRandomProvider::Value() {
    // A double just below 1 can round up to 1.0f; keep the promised half-open range.
    const float v = static_cast<float>(unit());
    return v < 1.0f ? v : std::nextafter(1.0f, 0.0f);
}

int SystemRandomProvider::Range(int min, int max) {
    // The distribution requires low <= high, so an empty range returns early, without advancing
    // the generator.
    if (max <= min) return min;
    // Both ends of the distribution are inclusive, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, max - 1)(_random);
}

float SystemRandomProvider::Range(float min, float max) {
    // Computed in double, so max - min can't overflow for far-apart bounds.
    return static_cast<float>(min + (static_cast<double>(max) - min) * unit());
}

glm::vec2 SystemRandomProvider::GetNormalizedVector2() {
    const float x = static_cast<float>(Range(-1, 1));
    const float y = static_cast<float>(Range(-1, 1));
    const glm::vec2 v(x, y);
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // (-1, -1) becomes about (-0.707, -0.707); (0, 0) must skip the division by zero.
    return length > 0 ? v / length : v;
}

float EngineRandomProvider::Value() { return engine::Random::value(); }
int EngineRandomProvider::Range(int min, int max) { return engine::Random::range(min, max); }
float EngineRandomProvider::Range(float min, float max) { return engine::Random::range(min, max); }
glm::vec2 EngineRandomProvider::GetNormalizedVector2() { return engine::Random::insideUnitCircle(); }

}  // namespace orb_utils::random_provider
