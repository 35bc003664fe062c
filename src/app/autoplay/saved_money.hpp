#pragma once
// The money of the player record on disk, read as the game would read it at its next start.
#include <cstdint>

namespace app::autoplay {

// The saved record's money; the new record's when there is no readable one. Never moves a file.
int64_t ReadSavedMoney();

}  // namespace app::autoplay
