#pragma once
// The armory: looks for the knight's shield and sword, bought with the currency and worn in play.
// The first look of each part is the knight's own and always owned. Prices are set so that a player
// affords the cheapest after two levels (a level pays 300..599, a new player holds 300).
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "di/inject.hpp"
#include "engine/core/math.hpp"
#include "game/screens/end_screens/end_screens.hpp"

namespace runtime::game::armory {

enum class EArmoryPart { Shield = 0, Sword = 1 };

struct ArmoryLook {
  const char* Id;
  EArmoryPart Part;
  const char* Title;
  std::int32_t Price;
  engine::Color Tint;  // multiplies the shield's board or the sword's blade
};

inline constexpr std::array<ArmoryLook, 8> ARMORY_LOOKS{{
    {"shield_blue", EArmoryPart::Shield, "BLUE", 0, {1.f, 1.f, 1.f}},
    {"shield_crimson", EArmoryPart::Shield, "CRIMSON", 900, {1.9f, 0.35f, 0.35f}},
    {"shield_emerald", EArmoryPart::Shield, "EMERALD", 1200, {0.35f, 1.6f, 0.6f}},
    {"shield_onyx", EArmoryPart::Shield, "ONYX", 1500, {0.3f, 0.3f, 0.35f}},
    {"sword_steel", EArmoryPart::Sword, "STEEL", 0, {1.f, 1.f, 1.f}},
    {"sword_bronze", EArmoryPart::Sword, "BRONZE", 900, {1.3f, 0.8f, 0.45f}},
    {"sword_azure", EArmoryPart::Sword, "AZURE", 1200, {0.55f, 0.85f, 1.5f}},
    {"sword_obsidian", EArmoryPart::Sword, "OBSIDIAN", 1500, {0.25f, 0.22f, 0.3f}},
}};

const ArmoryLook* FindLook(std::string_view id);
const ArmoryLook& FirstLook(EArmoryPart part);

enum class EPurchase { Bought, AlreadyOwned, TooLittleMoney, UnknownLook };

class IArmoryService {
 public:
  virtual ~IArmoryService() = default;
  virtual bool Owns(std::string_view id) = 0;
  // The worn look of a part (the first look when none, or an unknown one, is stored).
  virtual const ArmoryLook& Worn(EArmoryPart part) = 0;
  // Spends the price and keeps the look, saved at once; refused (nothing spent) otherwise.
  virtual EPurchase Buy(std::string_view id) = 0;
  // Wears an owned look, saved at once; false for a look not owned.
  virtual bool Wear(std::string_view id) = 0;
  virtual std::int32_t Money() = 0;
};

class ArmoryService final : public IArmoryService {
 public:
  using Interfaces = di::Interfaces<IArmoryService>;
  using Inject = di::Inject<ui::windows::PlayerDataService>;
  explicit ArmoryService(std::shared_ptr<ui::windows::PlayerDataService> playerData)
      : _playerData(std::move(playerData)) {}
  bool Owns(std::string_view id) override;
  const ArmoryLook& Worn(EArmoryPart part) override;
  EPurchase Buy(std::string_view id) override;
  bool Wear(std::string_view id) override;
  std::int32_t Money() override;

 private:
  std::shared_ptr<ui::windows::PlayerDataService> _playerData;
};

}  // namespace runtime::game::armory
