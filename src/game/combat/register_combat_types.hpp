#pragma once

namespace game::combat {

// Registers the signal installer by name and puts the combat systems in their rows of the system
// table (idempotent).
void registerCombatTypes();

}  // namespace game::combat
