#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "main/options.hpp"

namespace engine {
class Engine;
}

namespace bulwark {

// What a recording or a playback hooks into a run.
struct RunHooks {
  std::function<void(engine::Engine&)> started;              // types registered, before the start scene loads
  std::function<void(const std::string& json)> finished;     // the run's JSON report, printed or not
  std::string badge;                                         // a window's corner label
  std::optional<int64_t> exactFrames;                        // a playback: the bot's run ends on this frame
};

// The scene a run starts in: --scene, else the game's start scene.
std::string startScene(const Options& options);

// Sets up the engine and every layer, runs the game as the options ask, returns the exit code.
int run(const Options& options, const RunHooks& hooks = {});
}  // namespace bulwark
