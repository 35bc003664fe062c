#pragma once
#include "main/options.hpp"

namespace bulwark::replay {

// Exit code of a verification that found the run playing differently.
inline constexpr int kVerifyFailed = 3;

// The bulwark command with replays: --replay plays one back (--verify checks it), --record writes one,
// and a window run always records into the app folder's replays/ (the ten newest kept).
int runWithReplays(const Options& options);

}  // namespace bulwark::replay
