#pragma once
// A clock value: hours, minutes and seconds.
#include <cstdint>
#include <string>

namespace ecs::game::components {

struct Timer {
  int32_t Hours = 0;
  int32_t Minutes = 0;
  int32_t Seconds = 0;

  Timer() = default;
  // Minutes first: the order callers have always used.
  Timer(int32_t minutes, int32_t seconds, int32_t hours) : Hours(hours), Minutes(minutes), Seconds(seconds) {}

  float ToFloat() const;
  // Sets (does not add): the time of day of `total` seconds, whole days dropped.
  void Increment(float total);
  // Minutes and seconds only.
  int32_t ToInt() const;
  std::string ToString() const;  // "MM : SS"
  bool Equals(const Timer& other) const;  // minutes and seconds only

  static Timer Zero() { return Timer(0, 0, 0); }
  static Timer Max();
};

}  // namespace ecs::game::components
