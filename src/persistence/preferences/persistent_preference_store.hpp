#pragma once
// Preferences in the engine's persistent key-value store: integers and booleans (1 or 0) as integers,
// floats as floats, texts as texts.
#include <memory>

#include "engine/prefs/key_value_store.hpp"
#include "persistence/preferences/ipreference_store.hpp"

namespace orb_utils::preferences {

class PersistentPreferenceStore final : public IPreferenceStore {
 public:
  explicit PersistentPreferenceStore(engine::prefs::KeyValueStore& store) : _store(store) {}
  // Shares the engine store, so it outlives this one whatever order a container ends them in.
  explicit PersistentPreferenceStore(std::shared_ptr<engine::prefs::KeyValueStore> store)
      : _shared(std::move(store)), _store(*_shared) {}
  // End of the project context: pending values are written.
  ~PersistentPreferenceStore() override { Save(); }

  bool HasKey(std::string_view key) override { return _store.hasKey(key); }
  void DeleteKey(std::string_view key) override { _store.deleteKey(key); }
  void DeleteAll() override { _store.deleteAll(); }
  void Save() override { _store.save(); }

 protected:
  void SetRaw(std::string_view key, PreferenceValue value) override;
  // A missing key without a fallback raises "Keychest does not contain key <key>".
  PreferenceValue GetRaw(std::string_view key, size_t type, const PreferenceValue* fallback) override;

 private:
  std::shared_ptr<engine::prefs::KeyValueStore> _shared;
  engine::prefs::KeyValueStore& _store;
};

}  // namespace orb_utils::preferences
