#pragma once
#include <functional>

#include "main/options.hpp"

namespace engine {
class Engine;
}

namespace bulwark::replay {

// Exit code of a verification that found the run playing differently.
inline constexpr int kVerifyFailed = 3;

// The bulwark command with replays: --replay plays one back (--verify checks it), --record writes one,
// and a window run always records into the app folder's replays/ (the ten newest kept).
int runWithReplays(const Options& options);

// The two halves. `alsoStarted` runs after the recorder attached (a test's scripted feeder).
int recordRun(Options options, const std::function<void(engine::Engine&)>& alsoStarted = {});
int playReplay(const Options& options);

}  // namespace bulwark::replay
