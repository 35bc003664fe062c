#pragma once
// Whether a blow came within the perfect-parry limit of raising the shield, the limit included.
#include <algorithm>
#include <cmath>

namespace game::combat {

constexpr double PERFECT_PARRY_LIMIT = 0.7;

// Both times are game seconds in double; a span that equals the limit up to the clock's own rounding
// (frame count times step) counts as the limit.
inline bool WithinPerfectParry(double startBlockTime, double now, double limit = PERFECT_PARRY_LIMIT) {
  const double span = now - startBlockTime;
  const double tolerance = 1e-9 * std::max(1.0, std::abs(now));
  return span <= limit + tolerance;
}

}  // namespace game::combat
