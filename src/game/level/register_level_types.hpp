#pragma once

namespace game::level {

// Puts the level-progression systems in their rows of the system table (idempotent).
void registerLevelTypes();

}  // namespace game::level
