#pragma once

namespace game::combat {

// The combat's views and scene components, its systems in their rows and its installers by name;
// call it with the entity world's own registration, before loading level scenes. Idempotent.
void registerCombatTypes();

}  // namespace game::combat
