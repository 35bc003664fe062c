#pragma once
// The player's progress: the level to play next and the money.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "persistence/escene.hpp"
#include "persistence/json/record_codec.hpp"

namespace runtime::services::common_player_data::data {

// Looks bought for the knight's shield and sword and the ones worn, by look id. The first look of
// each part is always owned; a file without this member reads as those.
struct ArmoryData {
  std::vector<std::string> Owned;
  std::string Shield;  // empty: the first shield look
  std::string Sword;   // empty: the first sword look

  template <class V>
  void visit(V& v) {
    v("Owned", Owned);
    v("Shield", Shield);
    v("Sword", Sword);
  }
  bool operator==(const ArmoryData&) const = default;
};

struct CommonPlayerData {
  // Level and money first, as the records were written before the armory (the rest defaults).
  CommonPlayerData(app::EScene level = app::EScene::Level_01, std::int32_t money = 300,
                   std::optional<ArmoryData> armory = std::nullopt)
      : Level(level), Money(money), Armory(std::move(armory)) {}

  app::EScene Level = app::EScene::Level_01;
  std::int32_t Money = 300;
  std::optional<ArmoryData> Armory;  // written once the player bought or wore a look

  template <class V>
  void visit(V& v) {
    v("Level", Level);
    v("Money", Money);
    v("Armory", Armory);
  }
  bool operator==(const CommonPlayerData&) const = default;
};

}  // namespace runtime::services::common_player_data::data

ORB_UTILS_DECLARE_RECORD_CODEC(runtime::services::common_player_data::data::CommonPlayerData);
