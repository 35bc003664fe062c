#include "game/combat/register_combat_types.hpp"

#include "di/installer.hpp"
#include "ecs/core/system_table.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"
#include "game/combat/params/common_params_base.hpp"
#include "game/combat/signals/signal_installer.hpp"
#include "game/combat/systems/damage_register_system.hpp"
#include "game/combat/systems/death_system.hpp"

namespace game::combat {

void registerCombatTypes() {
  auto& installers = di::InstallerRegistry::instance();
  if (!installers.has(signals::SignalInstaller::TypeName))
    installers.add<signals::SignalInstaller>(signals::SignalInstaller::TypeName);

  using database::params::impl::CommonParamsBase;
  auto& reg = engine::ComponentRegistry::instance();
  if (!reg.findAsset(typeid(CommonParamsBase)))
    reg.addAsset<CommonParamsBase>(CommonParamsBase::TypeName, [](CommonParamsBase&, const engine::FieldReader&) {});

  using ecs::core::ESystemRow;
  using ecs::core::SystemTable;
  namespace combat = ecs::game::systems::combat;
  SystemTable::SetSystem<combat::DamageRegisterSystem>(ESystemRow::DamageRegisterSystem);
  SystemTable::SetSystem<combat::DeathSystem>(ESystemRow::DeathSystem);
}

}  // namespace game::combat
