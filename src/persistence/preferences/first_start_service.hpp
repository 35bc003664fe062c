#pragma once
// Records whether this is the first start, and when the first start was (in universal time).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/preferences/date_time_service.hpp"
#include "persistence/preferences/ipreference_store.hpp"

namespace orb_utils::first_start {

using TimePoint = std::chrono::sys_seconds;

// The invariant general date-and-long-time form "MM/dd/yyyy HH:mm:ss" of a universal time.
std::string FormatInvariantGeneral(TimePoint time);
// Reads that form as universal time; none when the text is not exactly that form or not a real date.
std::optional<TimePoint> ParseInvariantGeneral(std::string_view text);

class IFirstStartService {
 public:
  virtual ~IFirstStartService() = default;
  virtual void SaveFirstStart(const std::function<void()>& firstStartAction = {}) = 0;
  virtual std::optional<TimePoint> GetFirstStartTimeUtc() = 0;
};

class FirstStartService final : public IFirstStartService {
 public:
  static constexpr const char* FirstStartKey = "Game.FirstStart";
  static constexpr const char* FirstStartTimeKey = "Game.FirstStartTime";

  FirstStartService(preferences::IPreferenceStore& prefsManager, date_time::IDateTimeService& dateTimeService)
      : _prefsManager(prefsManager), _dateTimeService(dateTimeService) {}

  // First start: marks it, runs the action, records the time. Later starts: marks "not first".
  // Saves the store either way.
  void SaveFirstStart(const std::function<void()>& firstStartAction = {}) override;
  // None when no time is recorded, or (with a log line) when the recorded text can't be read.
  std::optional<TimePoint> GetFirstStartTimeUtc() override;

 private:
  preferences::IPreferenceStore& _prefsManager;
  date_time::IDateTimeService& _dateTimeService;
  std::optional<TimePoint> _firstTimeUtc;
};

}  // namespace orb_utils::first_start
