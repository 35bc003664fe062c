/*
 * Keeps preferences as variants in a map, so the type of a value is the index of the alternative
 * it holds. SetRaw stores that alternative, and GetRaw compares its index with the one the typed
 * GetValue asks for. Both helper functions depend on the order of alternatives in PreferenceValue
 * and must change with it.
 */
#include "persistence/preferences/in_memory_preference_store.hpp"

namespace orb_utils::preferences {
namespace {
const char* typeName(size_t index) {
  constexpr const char* names[] = {"integer", "boolean", "float", "text"};
  return index < 4 ? names[index] : "?";
}
PreferenceValue defaultOf(size_t index) {
  switch (index) {
    case 0: return std::int32_t{0};
    case 1: return false;
    case 2: return 0.0f;
    default: return std::string();
  }
}
}  // namespace

bool InMemoryPreferenceStore::HasKey(std::string_view key) { return _values.find(key) != _values.end(); }

void InMemoryPreferenceStore::DeleteKey(std::string_view key) {
  // Found first because erasing directly by a string_view needs C++23.
  if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
}

void InMemoryPreferenceStore::DeleteAll() { _values.clear(); }

void InMemoryPreferenceStore::SetRaw(std::string_view key, PreferenceValue value) {
  // Replaces the type along with the value: a key that held text can hold an integer afterwards.
  _values.insert_or_assign(std::string(key), std::move(value));
}

PreferenceValue InMemoryPreferenceStore::GetRaw(std::string_view key, size_t type, const PreferenceValue* fallback) {
  auto it = _values.find(key);
  if (it == _values.end()) return fallback ? *fallback : defaultOf(type);
  // This check lets the std::get in GetValue rely on finding the requested alternative.
  if (it->second.index() != type)
    throw std::invalid_argument("[InMemoryPreferenceStore] Key " + std::string(key) + " holds a " +
                                typeName(it->second.index()) + " value, not a " + typeName(type) + " one");
  return it->second;
}

}  // namespace orb_utils::preferences
