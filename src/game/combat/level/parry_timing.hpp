#pragma once
// Whether a blow came within the perfect-parry limit of raising the shield, the limit included.
#include "engine/core/time.hpp"

namespace game::combat {

constexpr double PERFECT_PARRY_LIMIT = 0.7;
// With the assist on, the perfect window is wider; nothing else about the fight changes.
constexpr double ASSIST_PERFECT_PARRY_LIMIT = 1.0;

// The player's assist choice, as the referee reads it when it judges a parry.
class IParryAssist {
 public:
  virtual ~IParryAssist() = default;
  virtual bool AssistOn() = 0;
};

inline double PerfectParryLimit(bool assist) { return assist ? ASSIST_PERFECT_PARRY_LIMIT : PERFECT_PARRY_LIMIT; }

// Both times are game seconds in double, compared with the clock's exact span rule.
inline bool WithinPerfectParry(double startBlockTime, double now, double limit = PERFECT_PARRY_LIMIT) {
  return engine::Time::withinLimit(now - startBlockTime, limit);
}

}  // namespace game::combat
