/*
 * Binds IPreferenceStore to a single persistent store over one key-value file. The path is settled
 * when install runs and the factory captures its own copy, so it doesn't depend on the installer.
 */
#include "persistence/services/preference_store_installer.hpp"

#include "di/container.hpp"
#include "engine/prefs/key_value_store.hpp"
#include "persistence/preferences/persistent_preference_store.hpp"

namespace orb_utils::preferences {

void PreferenceStoreInstaller::install(di::Container& c) {
  auto file = _file ? *_file : engine::prefs::KeyValueStore::defaultFile();
  c.bind<IPreferenceStore>()
      .fromMethod([file](di::Container&) -> std::shared_ptr<IPreferenceStore> {
        return std::make_shared<PersistentPreferenceStore>(std::make_shared<engine::prefs::KeyValueStore>(file));
      })
      .asSingle();
}

}  // namespace orb_utils::preferences
