// Codecs of the records this library defines.
#include "persistence/common_player_data.hpp"
#include "persistence/json/json_codec.hpp"
#include "persistence/player_settings.hpp"

ORB_UTILS_DEFINE_RECORD_CODEC(runtime::services::common_player_data::data::CommonPlayerData)
ORB_UTILS_DEFINE_RECORD_CODEC(runtime::services::player_settings::PlayerSettings)
