#pragma once

namespace game::combat {

// The combat's views and scene components, the signal installer and the level's installers by name,
// the tuning asset, and the combat systems in their rows of the system table; call it with the
// entity world's own registration, before loading level scenes. Idempotent.
void registerCombatTypes();

// Puts the interim level start (`LevelStartStep`) in the level-start row unless a real level start
// fills it; call it after every other registration (the game, its test fixtures).
void registerInterimLevelStart();

}  // namespace game::combat
