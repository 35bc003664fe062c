#pragma once
// Preferences kept in a map for the duration of the run.
#include <map>

#include "persistence/preferences/ipreference_store.hpp"

namespace orb_utils::preferences {

class InMemoryPreferenceStore final : public IPreferenceStore {
 public:
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override {}

 protected:
  void SetRaw(std::string_view key, PreferenceValue value) override;
  // A missing key gives the fallback, or the type's default when there is none; a stored value of
  // another type raises std::invalid_argument.
  PreferenceValue GetRaw(std::string_view key, size_t type, const PreferenceValue* fallback) override;

 private:
  std::map<std::string, PreferenceValue, std::less<>> _values;
};

}  // namespace orb_utils::preferences
