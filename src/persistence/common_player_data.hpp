#pragma once
// The player's progress: the level to play next and the money.
#include <cstdint>

#include "persistence/escene.hpp"
#include "persistence/json/record_codec.hpp"

namespace runtime::services::common_player_data::data {

struct CommonPlayerData {
  app::EScene Level = app::EScene::Level_01;
  std::int32_t Money = 300;

  template <class V>
  void visit(V& v) {
    v("Level", Level);
    v("Money", Money);
  }
  bool operator==(const CommonPlayerData&) const = default;
};

}  // namespace runtime::services::common_player_data::data

ORB_UTILS_DECLARE_RECORD_CODEC(runtime::services::common_player_data::data::CommonPlayerData);
