/*
 * Reads the player record's flat file from the persistent data folder, within the storage class's
 * default size limit, and decodes it with the record's codec. When no text comes back, or the text
 * fails to decode, the answer is the Money of a default-built record; only the decoding failure is
 * logged.
 */
#include "app/autoplay/saved_money.hpp"

#include <exception>
#include <string>

#include "engine/core/app.hpp"
#include "engine/core/log.hpp"
#include "persistence/common_player_data.hpp"
#include "persistence/dao/local_storage_dao.hpp"

namespace app::autoplay {

namespace {
constexpr const char* RECORD = "commonPlayerData";
}

int64_t ReadSavedMoney() {
  using Record = runtime::services::common_player_data::data::CommonPlayerData;
  const auto path = orb_utils::dao::detail::FlatFilePath(engine::Application::persistentDataPath(), RECORD);
  const auto text = orb_utils::dao::detail::ReadFlatFile(path, orb_utils::dao::LocalStorageDao<Record>::DEFAULT_MAX_FILE_BYTES);
  if (!text) return Record{}.Money;
  try {
    return orb_utils::json::RecordCodec<Record>::Read(*text).Money;
  } catch (const std::exception& e) {
    engine::log::warning(std::string("[AutoplayBot] The saved player record can't be read: ") + e.what());
    return Record{}.Money;
  }
}

}  // namespace app::autoplay
