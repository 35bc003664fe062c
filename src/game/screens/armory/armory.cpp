/*
 * Answers what the knight owns and wears by combining the fixed catalogue with the ids kept in the
 * player data. Lookups return pointers or references into ARMORY_LOOKS, so callers may compare
 * looks by address. Buy and Wear edit a copy of the player data and hand it to Save; a refused
 * call returns before saving.
 */
#include "game/screens/armory/armory.hpp"

#include <algorithm>

namespace runtime::game::armory {

const ArmoryLook* FindLook(std::string_view id) {
  for (const ArmoryLook& look : ARMORY_LOOKS)
    if (id == look.Id) return &look;
  return nullptr;
}

const ArmoryLook& FirstLook(EArmoryPart part) {
  for (const ArmoryLook& look : ARMORY_LOOKS)
    if (look.Part == part) return look;
  return ARMORY_LOOKS.front();
}

bool ArmoryService::Owns(std::string_view id) {
  const ArmoryLook* look = FindLook(id);
  if (!look) return false;
  // A part's first look counts as owned without being listed in Owned, so this works even when no
  // armory data is stored yet.
  if (&FirstLook(look->Part) == look) return true;
  const auto& armory = _playerData->GetData().Armory;
  return armory && std::find(armory->Owned.begin(), armory->Owned.end(), id) != armory->Owned.end();
}

const ArmoryLook& ArmoryService::Worn(EArmoryPart part) {
  const auto& armory = _playerData->GetData().Armory;
  if (armory) {
    const ArmoryLook* look = FindLook(part == EArmoryPart::Shield ? armory->Shield : armory->Sword);
    // A stored look of the other part, or one sold no more, wears the knight's own.
    if (look && look->Part == part && Owns(look->Id)) return *look;
  }
  return FirstLook(part);
}

EPurchase ArmoryService::Buy(std::string_view id) {
  const ArmoryLook* look = FindLook(id);
  if (!look) return EPurchase::UnknownLook;
  if (Owns(id)) return EPurchase::AlreadyOwned;
  auto data = _playerData->GetData();
  // Money equal to the price is enough: 1000 buys shield_crimson at 900 and leaves 100, after
  // which sword_bronze at 900 is refused.
  if (data.Money < look->Price) return EPurchase::TooLittleMoney;
  data.Money -= look->Price;
  if (!data.Armory) data.Armory.emplace();
  data.Armory->Owned.emplace_back(look->Id);
  _playerData->Save(data);
  return EPurchase::Bought;
}

bool ArmoryService::Wear(std::string_view id) {
  const ArmoryLook* look = FindLook(id);
  if (!look || !Owns(id)) return false;
  auto data = _playerData->GetData();
  if (!data.Armory) data.Armory.emplace();
  (look->Part == EArmoryPart::Shield ? data.Armory->Shield : data.Armory->Sword) = look->Id;
  _playerData->Save(data);
  return true;
}

std::int32_t ArmoryService::Money() { return _playerData->GetData().Money; }

}  // namespace runtime::game::armory
