#pragma once

#include <random>

#include "engine/core/math.hpp"

namespace orb_utils::random_provider {

class IRandomProvider {
public:
    virtual ~IRandomProvider() = default;
    virtual float Value() = 0;
    virtual int Range(int min, int max) = 0;          // [min, max)
    virtual float Range(float min, float max) = 0;
    virtual glm::vec2 GetNormalizedVector2() = 0;
};

// A standard-library generator of its own, seeded at construction from the engine's standard
// generator (clock-seeded, or from the run's seed in a seeded headless run).
class SystemRandomProvider final : public IRandomProvider {
public:
    SystemRandomProvider();
    explicit SystemRandomProvider(std::mt19937::result_type seed) : _random(seed) {}

    float Value() override;                      // [0, 1)
    int Range(int min, int max) override;        // [min, max); min when max <= min
    float Range(float min, float max) override;  // min + (max - min) * [0, 1)
    // x and y each -1 or 0, normalised (the zero vector stays zero).
    glm::vec2 GetNormalizedVector2() override;

private:
    double unit();
    std::mt19937 _random;
};

// The engine's seeded random source.
class EngineRandomProvider final : public IRandomProvider {
public:
    float Value() override;                      // [0, 1]
    int Range(int min, int max) override;        // [min, max)
    float Range(float min, float max) override;  // [min, max], both ends possible
    glm::vec2 GetNormalizedVector2() override;   // a point inside the unit circle
};

}  // namespace orb_utils::random_provider
