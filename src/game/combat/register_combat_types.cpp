#include "game/combat/register_combat_types.hpp"

#include "di/installer.hpp"
#include "game/combat/signals/signal_installer.hpp"

namespace game::combat {

void registerCombatTypes() {
  auto& installers = di::InstallerRegistry::instance();
  if (!installers.has(signals::SignalInstaller::TypeName))
    installers.add<signals::SignalInstaller>(signals::SignalInstaller::TypeName);
}

}  // namespace game::combat
