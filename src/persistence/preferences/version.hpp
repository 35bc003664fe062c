#pragma once
// An application version: major.minor.patch.
#include <cstdint>
#include <string>
#include <string_view>

namespace orb_utils::app_version {

struct Version {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t patch = 0;

  std::string ToString() const;
  // "1.2" gives 1.2.0, "1.2.3.4" gives 1.2.3; raises std::invalid_argument
  // ("version <text> has wrong format") when a piece among the first three is not a decimal integer.
  static Version FromString(std::string_view text);

  bool IsEqual(const Version& other) const { return CompareTo(other) == 0; }
  bool IsGreaterThan(const Version& other) const { return CompareTo(other) > 0; }
  bool IsLessThan(const Version& other) const { return CompareTo(other) < 0; }
  bool IsGreaterThanOrEqual(const Version& other) const { return !IsLessThan(other); }
  // 0 when equal, 1 when greater, -1 when less.
  int CompareTo(const Version& other) const;
  bool operator==(const Version&) const = default;
};

}  // namespace orb_utils::app_version
