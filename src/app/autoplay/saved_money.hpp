#pragma once
// The money of the player record on disk, read as the game would read it at its next start.
#include <cstdint>

namespace app::autoplay {

// The saved record's money; the new record's when there is no readable one. A record that does not
// parse is left where it is (the game's own load sets it aside).
int64_t ReadSavedMoney();

}  // namespace app::autoplay
