/*
 * Tells a first start from later ones by whether a key already exists in the preference store, and
 * keeps the moment of the first start as text. SaveFirstStart writes that text with
 * FormatInvariantGeneral and GetFirstStartTimeUtc reads it back with ParseInvariantGeneral, so the
 * two must agree on the form. A time that was read successfully is then cached in the service.
 */
#include "persistence/preferences/first_start_service.hpp"

#include <charconv>
#include <cstdio>

#include "engine/core/log.hpp"

namespace orb_utils::first_start {

std::string FormatInvariantGeneral(TimePoint time) {
  using namespace std::chrono;
  // Rounds down rather than toward zero, so a time before 1970 still leaves a time of day between
  // 00:00:00 and 23:59:59.
  auto day = floor<days>(time);
  year_month_day ymd{day};
  hh_mm_ss<seconds> hms{time - day};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return buffer;
}

std::optional<TimePoint> ParseInvariantGeneral(std::string_view text) {
  using namespace std::chrono;
  // Exactly "MM/dd/yyyy HH:mm:ss".
  constexpr std::string_view shape = "00/00/0000 00:00:00";
  if (text.size() != shape.size()) return std::nullopt;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '0' ? !digit : text[i] != shape[i]) return std::nullopt;
  }
  // The shape check has already proved these characters to be digits, and four digits fit an int,
  // so the from_chars result needs no test.
  auto number = [&](size_t at, size_t count) {
    int value = 0;
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return value;
  };
  int month = number(0, 2), dayOfMonth = number(3, 2), yearValue = number(6, 4);
  int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  year_month_day ymd{year{yearValue}, std::chrono::month{static_cast<unsigned>(month)},
                     std::chrono::day{static_cast<unsigned>(dayOfMonth)}};
  // ok() refuses dates the shape lets through, such as 02/30/2024 or month 13.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return TimePoint{sys_days{ymd}} + hours{hour} + minutes{minute} + seconds{second};
}

void FirstStartService::SaveFirstStart(const std::function<void()>& firstStartAction) {
  if (_prefsManager.HasKey(FirstStartKey)) {
    _prefsManager.SetValue(FirstStartKey, false);
  } else {
    // Set before the action runs, so the action already finds the key holding true.
    _prefsManager.SetValue(FirstStartKey, true);
    if (firstStartAction) firstStartAction();
    auto now = std::chrono::floor<std::chrono::seconds>(_dateTimeService.UtcNow().time);
    _prefsManager.SetValue<std::string>(FirstStartTimeKey, FormatInvariantGeneral(now));
  }
  _prefsManager.Save();
}

std::optional<TimePoint> FirstStartService::GetFirstStartTimeUtc() {
  // Tested ahead of the cache, so deleting the key also hides a time read earlier.
  if (!_prefsManager.HasKey(FirstStartTimeKey)) return std::nullopt;
  if (_firstTimeUtc) return _firstTimeUtc;
  auto text = _prefsManager.GetValue<std::string>(FirstStartTimeKey, std::string());
  // A failed parse leaves the cache empty, so the next call reads the text and warns again.
  _firstTimeUtc = ParseInvariantGeneral(text);
  if (!_firstTimeUtc)
    engine::log::warning("[FirstStartService] Can't read the first start time \"" + text + "\"");
  return _firstTimeUtc;
}

}  // namespace orb_utils::first_start
