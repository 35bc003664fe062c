#pragma once
// Whether a blow came within the perfect-parry limit of raising the shield, the limit included.
#include "engine/core/time.hpp"

namespace game::combat {

constexpr double PERFECT_PARRY_LIMIT = 0.7;

// Both times are game seconds in double, compared with the clock's exact span rule.
inline bool WithinPerfectParry(double startBlockTime, double now, double limit = PERFECT_PARRY_LIMIT) {
  return engine::Time::withinLimit(now - startBlockTime, limit);
}

}  // namespace game::combat
