#include "persistence/services/common_player_data_service.hpp"

#include <string>

#include "engine/core/log.hpp"

namespace runtime::services::common_player_data::impl {

CommonPlayerDataService::CommonPlayerDataService(std::shared_ptr<orb_utils::dao::IDao<data::CommonPlayerData>> dao)
    : _dao(std::move(dao)) {}

data::CommonPlayerData& CommonPlayerDataService::GetData() {
  if (_cachedData) return *_cachedData;
  auto loaded = _dao->Load();
  if (loaded && !app::IsLevelScene(loaded->Level)) {
    // The splash screen loads this scene: never send the player to the splash, menu or loading scene.
    const std::string level = std::to_string(static_cast<int>(loaded->Level));
    engine::log::warning("[CommonPlayerDataService] Stored level " + level +
                         " is not a level scene; starting from the default progress");
    // The rest of the record (the money) is not lost to the next save.
    _dao->KeepAside("level " + level + " is not a level scene");
    loaded.reset();
  }
  _cachedData = loaded ? *loaded : data::CommonPlayerData{};
  return *_cachedData;
}

void CommonPlayerDataService::Save(const data::CommonPlayerData& value) {
  _cachedData = value;
  _dao->Save(*_cachedData);
}

void CommonPlayerDataService::Remove() {
  _cachedData.reset();
  _dao->Remove();
}

}  // namespace runtime::services::common_player_data::impl
