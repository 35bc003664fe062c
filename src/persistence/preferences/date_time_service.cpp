/*
 * Pairs the system clock's time with an offset from UTC.
 */
#include "persistence/preferences/date_time_service.hpp"

#include <ctime>

namespace orb_utils::date_time {

DateTimeOffset DateTimeService::UtcNow() { return {std::chrono::system_clock::now(), std::chrono::seconds(0)}; }

DateTimeOffset DateTimeService::Now() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff counts seconds east of UTC, daylight saving included: 3600 for UTC+1.
  return {now, std::chrono::seconds(local.tm_gmtoff)};
}

}  // namespace orb_utils::date_time
