/*
 * Converts versions to and from dotted text and orders them by major, then minor, then patch.
 */
#include "persistence/preferences/version.hpp"

#include <charconv>
#include <stdexcept>

namespace orb_utils::app_version {

std::string Version::ToString() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

Version Version::FromString(std::string_view text) {
  auto fail = [&]() -> Version { throw std::invalid_argument("version " + std::string(text) + " has wrong format"); };
  if (text.empty()) return fail();
  Version version;
  std::int32_t* parts[] = {&version.major, &version.minor, &version.patch};
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = text.find('.', start);
    auto piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    auto* last = piece.data() + piece.size();
    auto result = std::from_chars(piece.data(), last, *parts[i]);
    // Refuses an empty piece ("1..2", "1."), a number too large for 32 bits, and trailing
    // characters such as "3b". A minus sign passes.
    if (piece.empty() || result.ec != std::errc() || result.ptr != last) return fail();
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return version;
}

int Version::CompareTo(const Version& other) const {
  // Parts compare as numbers, so 1.10.0 is greater than 1.9.9.
  if (major != other.major) return major > other.major ? 1 : -1;
  if (minor != other.minor) return minor > other.minor ? 1 : -1;
  if (patch != other.patch) return patch > other.patch ? 1 : -1;
  return 0;
}

}  // namespace orb_utils::app_version
