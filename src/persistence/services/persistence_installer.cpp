/*
 * Binds the storage objects and services of the player's progress and settings, and registers the
 * installers and the settings asset by name. Registration makes the installer known under its type
 * name; install then fills a container. Each storage object is bound for the one service that uses
 * it, and both write under the same data directory.
 */
#include "persistence/services/persistence_installer.hpp"

#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/services/common_player_data_service.hpp"
#include "persistence/services/player_settings_service.hpp"
#include "persistence/services/preference_store_installer.hpp"

namespace orb_utils::dao {

using runtime::services::common_player_data::data::CommonPlayerData;
using runtime::services::player_settings::PlayerSettings;

void PersistenceInstaller::BindExecutors(di::Container& c) {
  // Both install and BindGameState call this, possibly on the same container, so the second call
  // must not bind the executors again.
  if (c.hasOwnBinding<StorageExecutors>()) return;
  c.bindInterfacesAndSelfTo<StorageExecutors>().asSingle().nonLazy();
}

void PersistenceInstaller::install(di::Container& c) {
  using runtime::services::common_player_data::impl::CommonPlayerDataService;
  using runtime::services::player_settings::impl::PlayerSettingsService;
  const auto directory = DataDirectory();
  BindExecutors(c);
  // The factory captures the directory by value, so it does not depend on this installer still
  // existing when the container runs it.
  c.bind<IDao<CommonPlayerData>>()
      .fromMethod([directory](di::Container&) -> std::shared_ptr<IDao<CommonPlayerData>> {
        return std::make_shared<LocalStorageDao<CommonPlayerData>>("commonPlayerData", directory);
      })
      .asSingle()
      .whenInjectedInto<CommonPlayerDataService>();
  c.bind<IDao<PlayerSettings>>()
      .fromMethod([directory](di::Container&) -> std::shared_ptr<IDao<PlayerSettings>> {
        return std::make_shared<LocalStorageDao<PlayerSettings>>("playerSettings", directory);
      })
      .asSingle()
      .whenInjectedInto<PlayerSettingsService>();
  c.bindInterfacesAndSelfTo<CommonPlayerDataService>().asSingle();
  c.bindInterfacesAndSelfTo<PlayerSettingsService>().asSingle();
}

// Each registration is guarded by its own lookup, so repeated calls add nothing twice.
void registerPersistenceTypes() {
  using runtime::services::player_settings::impl::PlayerSettingsBase;
  auto& installers = di::InstallerRegistry::instance();
  if (!installers.has(PersistenceInstaller::TypeName))
    installers.add<PersistenceInstaller>(PersistenceInstaller::TypeName);
  using orb_utils::preferences::PreferenceStoreInstaller;
  if (!installers.has(PreferenceStoreInstaller::TypeName))
    installers.add<PreferenceStoreInstaller>(PreferenceStoreInstaller::TypeName);
  auto& reg = engine::ComponentRegistry::instance();
  // Leaves the whole function, so a registration added below this line would be skipped once the
  // asset is known.
  if (reg.findAsset(typeid(PlayerSettingsBase))) return;
  reg.addAsset<PlayerSettingsBase>("PlayerSettingsBase", [](PlayerSettingsBase& base, const engine::FieldReader& r) {
    auto s = r.child("playerSettings");
    // Without a "playerSettings" object the asset keeps the settings it was constructed with.
    if (!s.valid()) return;
    s("LanguageIndex", base.playerSettings.LanguageIndex);
    s("FontSizeIndex", base.playerSettings.FontSizeIndex);
    s("ResolutionIndex", base.playerSettings.ResolutionIndex);
    s("WindowedMode", base.playerSettings.WindowedMode);
    s("VolumeValue", base.playerSettings.VolumeValue);
  });
}

}  // namespace orb_utils::dao
