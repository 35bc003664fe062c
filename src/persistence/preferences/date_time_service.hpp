#pragma once
// The clock: the current time in universal and in local time, with its offset from universal time.
#include <chrono>

namespace orb_utils::date_time {

struct DateTimeOffset {
  std::chrono::system_clock::time_point time;  // the instant
  std::chrono::seconds offset{0};              // local time minus universal time
};

class IDateTimeService {
 public:
  virtual ~IDateTimeService() = default;
  virtual DateTimeOffset UtcNow() = 0;
  virtual DateTimeOffset Now() = 0;
};

class DateTimeService final : public IDateTimeService {
 public:
  DateTimeOffset UtcNow() override;
  DateTimeOffset Now() override;
};

}  // namespace orb_utils::date_time
