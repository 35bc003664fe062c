/*
 * Supplies the JSON names, hash, text form and emptiness test of the location record. The names
 * live in one process-wide table that SetServicePrefix() rewrites, so a new prefix applies to
 * every record. Hashing and printing both walk the fields through visit(), whose order therefore
 * fixes the results of both.
 */
#include "orb_utils/geo_location/location_vo.hpp"

#include <array>

#include "persistence/json/json_codec.hpp"

ORB_UTILS_DEFINE_RECORD_CODEC(orb_utils::geo_location::LocationVo)

namespace orb_utils::geo_location {
namespace {

// The order must match visit(), which picks names by position: index 2 is "_city" and goes with
// City.
constexpr std::array<const char*, 17> kSuffixes = {
    "_request", "_status",      "_city",          "_region",        "_regionCode",  "_regionName",
    "_areaCode", "_dmaCode",    "_countryCode",   "_countryName",   "_inEU",        "_continentCode",
    "_continentName", "_latitude", "_longitude", "_locationAccuracyRadius", "_timezone"};

// Built on first use with the default prefix, so names are available even if SetServicePrefix() is
// never called.
std::array<std::string, 17>& names() {
  static std::array<std::string, 17> n = [] {
    std::array<std::string, 17> a;
    for (size_t i = 0; i < a.size(); ++i) a[i] = std::string("geoplugin") + kSuffixes[i];
    return a;
  }();
  return n;
}

std::uint32_t hashOf(const std::optional<std::string>& text) { return text ? StableTextHash(*text) : 0u; }

// The first field is taken as it is and later ones are mixed in: hashes 2 and then 3 give (2 *
// 397) ^ 3 = 793. Reordering fields changes the result.
struct HashVisitor {
  std::uint32_t value = 0;
  bool first = true;
  void mix(std::uint32_t h) {
    value = first ? h : (value * 397u) ^ h;
    first = false;
  }
  void operator()(const char*, std::optional<std::string>& f) { mix(hashOf(f)); }
  void operator()(const char*, std::int32_t& f) { mix(static_cast<std::uint32_t>(f)); }
  void operator()(const char*, std::int64_t& f) {
    auto u = static_cast<std::uint64_t>(f);
    // Folds both halves into 32 bits so that the high one counts too: 0x100000002 gives 2 ^ 1 = 3.
    mix(static_cast<std::uint32_t>(u) ^ static_cast<std::uint32_t>(u >> 32));
  }
};

// One entry longer than kSuffixes, since TimestampSec is visited too; TextVisitor steps through it
// once per field.
constexpr std::array<const char*, 18> kFieldNames = {
    "Ip",          "Status",        "City",     "Region",    "RegionCode",             "RegionName",
    "AreaCode",    "DmaCode",       "CountryCode", "CountryName", "InEu",              "ContinentCode",
    "ContinentName", "Latitude",    "Longitude", "LocationAccuracyRadius", "Timezone", "TimestampSec"};

struct TextVisitor {
  std::string out;
  size_t index = 0;
  void head() {
    if (index) out += ", ";
    out += kFieldNames[index++];
    out += ": ";
  }
  void operator()(const char*, std::optional<std::string>& f) {
    head();
    if (f) out += *f;
  }
  template <class N>
  void operator()(const char*, N& f) {
    head();
    out += std::to_string(f);
  }
};

}  // namespace

// Rewriting the strings can invalidate pointers that MemberName() returned earlier, so don't keep
// those across a prefix change.
void LocationVo::SetServicePrefix(const std::string& prefix) {
  for (size_t i = 0; i < kSuffixes.size(); ++i) names()[i] = prefix + kSuffixes[i];
}

const char* LocationVo::MemberName(int index) { return names()[static_cast<size_t>(index)].c_str(); }

std::uint32_t StableTextHash(const std::string& text) {
  std::uint32_t h = 2166136261u;
  // Read as unsigned char so that bytes from 0x80 up are not sign-extended, which would change the
  // hash between platforms.
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::int32_t LocationVo::GetHashCode() const {
  HashVisitor v;
  // visit() is non-const only; the cast is sound because HashVisitor just reads the fields.
  const_cast<LocationVo*>(this)->visit(v);
  return static_cast<std::int32_t>(v.value);
}

std::string LocationVo::ToString() const {
  TextVisitor v;
  const_cast<LocationVo*>(this)->visit(v);
  return v.out;
}

bool LocationVo::IsEmpty() const {
  LocationVo blank;
  // Copying the stamp takes it out of the comparison; a Status or InEu of 0 counts as not set.
  blank.TimestampSec = TimestampSec;
  return *this == blank;
}

}  // namespace orb_utils::geo_location
