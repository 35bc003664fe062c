/*
 * Turns a span of seconds into clock fields and back, and formats and compares them.
 */
#include "ecs/game/components/timer.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace ecs::game::components {

float Timer::ToFloat() const {
  return static_cast<float>(Seconds) + static_cast<float>(Minutes) * 60.f + static_cast<float>(Hours) * 3600.f;
}

void Timer::Increment(float total) {
  // Whole seconds of the span (fractions truncate towards zero, like a time span's components).
  const double t = std::trunc(static_cast<double>(total));
  // Keeps the cast below within the int64_t range, whose limit is about 9.22e18; fmin also turns a
  // NaN into 9.2e18.
  const double clamped = std::fmax(std::fmin(t, 9.2e18), -9.2e18);
  const auto whole = static_cast<int64_t>(clamped);
  // 3725 gives 5 seconds, 62 % 60 = 2 minutes and 1 hour. A negative total gives negative fields.
  Seconds = static_cast<int32_t>(whole % 60);
  Minutes = static_cast<int32_t>((whole / 60) % 60);
  Hours = static_cast<int32_t>((whole / 3600) % 24);
}

// Hours are left out, so 1 h 0 min 5 s gives 5.
int32_t Timer::ToInt() const { return Seconds + Minutes * 60; }

std::string Timer::ToString() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d : %02d", Minutes, Seconds);
  return buf;
}

bool Timer::Equals(const Timer& other) const { return Minutes == other.Minutes && Seconds == other.Seconds; }

Timer Timer::Max() {
  constexpr int32_t m = std::numeric_limits<int32_t>::max();
  return Timer(m, m, m);
}

}  // namespace ecs::game::components
