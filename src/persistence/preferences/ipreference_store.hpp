#pragma once
// Typed key-value preferences. SetValue/GetValue take 32-bit integers, booleans, 32-bit floats and
// texts; any other type is refused at compile time.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace orb_utils::preferences {

using PreferenceValue = std::variant<std::int32_t, bool, float, std::string>;

template <class T>
concept PreferenceType = std::is_same_v<T, std::int32_t> || std::is_same_v<T, bool> || std::is_same_v<T, float> ||
                         std::is_same_v<T, std::string>;

class IPreferenceStore {
 public:
  virtual ~IPreferenceStore() = default;

  template <PreferenceType T>
  void SetValue(std::string_view key, const T& value) {
    SetRaw(key, PreferenceValue(std::in_place_type<T>, value));
  }
  void SetValue(std::string_view key, const char* value) { SetValue<std::string>(key, std::string(value)); }

  // Throws std::invalid_argument when the key is missing.
  template <PreferenceType T>
  T GetValue(std::string_view key) {
    return std::get<T>(GetRaw(key, Index<T>(), nullptr));
  }
  template <PreferenceType T>
  T GetValue(std::string_view key, const T& defaultValue) {
    PreferenceValue fallback(std::in_place_type<T>, defaultValue);
    return std::get<T>(GetRaw(key, Index<T>(), &fallback));
  }
  std::string GetValue(std::string_view key, const char* defaultValue) {
    return GetValue<std::string>(key, std::string(defaultValue));
  }

  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Writes pending changes to permanent storage.
  virtual void Save() = 0;

 protected:
  template <class T>
  static constexpr size_t Index() {
    return PreferenceValue(std::in_place_type<T>).index();
  }
  virtual void SetRaw(std::string_view key, PreferenceValue value) = 0;
  // Gives a value holding alternative `type`. With a fallback, a missing key gives the fallback;
  // without one, a missing key raises.
  virtual PreferenceValue GetRaw(std::string_view key, size_t type, const PreferenceValue* fallback) = 0;
};

}  // namespace orb_utils::preferences
