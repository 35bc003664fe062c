#pragma once
// The device's approximate location as the IP-geolocation service answers it. JSON members are the
// service's prefix + "_request", "_status", ...; TimestampSec (moment of retrieval) has no prefix.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "persistence/json/record_codec.hpp"

namespace orb_utils::geo_location {

struct LocationVo {
  std::optional<std::string> Ip;
  std::int32_t Status = 0;
  std::optional<std::string> City;
  std::optional<std::string> Region;
  std::optional<std::string> RegionCode;
  std::optional<std::string> RegionName;
  std::optional<std::string> AreaCode;
  std::optional<std::string> DmaCode;
  std::optional<std::string> CountryCode;
  std::optional<std::string> CountryName;
  std::int32_t InEu = 0;
  std::optional<std::string> ContinentCode;
  std::optional<std::string> ContinentName;
  std::optional<std::string> Latitude;
  std::optional<std::string> Longitude;
  std::optional<std::string> LocationAccuracyRadius;
  std::optional<std::string> Timezone;
  std::int64_t TimestampSec = 0;

  // The member-name prefix of the service's answer (set with the endpoint; default "geoplugin").
  static void SetServicePrefix(const std::string& prefix);
  static const char* MemberName(int index);  // 0..16, the prefixed names in field order

  template <class V>
  void visit(V& v) {
    int i = 0;
    v(MemberName(i++), Ip);
    v(MemberName(i++), Status);
    v(MemberName(i++), City);
    v(MemberName(i++), Region);
    v(MemberName(i++), RegionCode);
    v(MemberName(i++), RegionName);
    v(MemberName(i++), AreaCode);
    v(MemberName(i++), DmaCode);
    v(MemberName(i++), CountryCode);
    v(MemberName(i++), CountryName);
    v(MemberName(i++), InEu);
    v(MemberName(i++), ContinentCode);
    v(MemberName(i++), ContinentName);
    v(MemberName(i++), Latitude);
    v(MemberName(i++), Longitude);
    v(MemberName(i++), LocationAccuracyRadius);
    v(MemberName(i++), Timezone);
    v("TimestampSec", TimestampSec);
  }

  bool operator==(const LocationVo&) const = default;
  // 32-bit: FNV-1a of each text (0 when none), combined as running * 397 ^ field in field order.
  std::int32_t GetHashCode() const;
  // "Ip: ..., Status: ..., ..." in field order.
  std::string ToString() const;
  // No member of the service's answer is set (TimestampSec aside).
  bool IsEmpty() const;
};

// FNV-1a, 32-bit, over the UTF-8 bytes: stable across runs and builds.
std::uint32_t StableTextHash(const std::string& text);

}  // namespace orb_utils::geo_location

ORB_UTILS_DECLARE_RECORD_CODEC(orb_utils::geo_location::LocationVo);

template <>
struct std::hash<orb_utils::geo_location::LocationVo> {
  size_t operator()(const orb_utils::geo_location::LocationVo& v) const {
    return static_cast<std::uint32_t>(v.GetHashCode());
  }
};
