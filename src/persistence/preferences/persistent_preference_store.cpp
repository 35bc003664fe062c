/*
 * Maps the four preference types onto the integer, float and text values of the engine store.
 * SetRaw widens on the way in, and GetRaw narrows on the way out, checking the range first. The
 * type is not recorded beside the value, so the caller's type index alone decides how a key is
 * read.
 */
#include "persistence/preferences/persistent_preference_store.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.hpp"

namespace orb_utils::preferences {
namespace {
// Logs and hands back the fallback; the stored value stays as it is, so later reads warn again.
template <class T>
T outOfRange(std::string_view key, const char* type, T fallback) {
  engine::log::warning("[PersistentPreferenceStore] Key '" + std::string(key) + "' holds a value out of the " +
                       type + " range; using the default");
  return fallback;
}
}  // namespace

void PersistentPreferenceStore::SetRaw(std::string_view key, PreferenceValue value) {
  if (auto* i = std::get_if<std::int32_t>(&value))
    _store.setInt(key, *i);
  else if (auto* b = std::get_if<bool>(&value))
    _store.setInt(key, *b ? 1 : 0);
  else if (auto* f = std::get_if<float>(&value))
    _store.setFloat(key, static_cast<double>(*f));
  else
    _store.setString(key, std::get<std::string>(value));
}

PreferenceValue PersistentPreferenceStore::GetRaw(std::string_view key, size_t type, const PreferenceValue* fallback) {
  // Settles the missing key here, since the typed getters below take a default and would not
  // reveal that the key was absent.
  if (!_store.hasKey(key)) {
    if (fallback) return *fallback;
    throw std::invalid_argument("Keychest does not contain key " + std::string(key));
  }
  switch (type) {
    case 0: {
      auto def = fallback ? std::get<std::int32_t>(*fallback) : 0;
      auto v = _store.getInt(key, def);
      // Tested before the cast, which would otherwise wrap: 2147483648 gives the default, not
      // -2147483648.
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return outOfRange(key, "32-bit integer", def);
      return static_cast<std::int32_t>(v);
    }
    case 1: {
      std::int64_t def = fallback && std::get<bool>(*fallback) ? 1 : 0;
      // Just 1 reads as true; a stored 0, 2 or -1 gives false.
      return _store.getInt(key, def) == 1;
    }
    case 2: {
      double def = fallback ? static_cast<double>(std::get<float>(*fallback)) : 0.0;
      double v = _store.getFloat(key, def);
      // Written as a negated <= so that NaN, which fails every ordered comparison, is refused
      // together with infinities and values such as 1e39.
      if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
        return outOfRange(key, "float", static_cast<float>(def));
      return static_cast<float>(v);
    }
    default: return _store.getString(key, fallback ? std::get<std::string>(*fallback) : std::string());
  }
}

}  // namespace orb_utils::preferences
