#pragma once
// Runs frames with the bot until it has the results it was asked for, lets the saves finish, and
// hands back its report; or stops when no result came for too long.
#include <cstdint>
#include <optional>
#include <string>

#include "app/autoplay/autoplay_bot.hpp"

namespace engine {
class Engine;
}

namespace app::autoplay {

struct AutoplayRun {
  AutoplayReport report;
  bool finished = false;    // every result asked for arrived
  std::string whereabouts;  // scene and window when the run ended
};

// The engine's start scene must be loaded (and its context run) already. `frameCap` ends the run
// early (unfinished) after that many frames.
AutoplayRun RunAutoplay(engine::Engine& engine, const AutoplaySettings& settings,
                        std::optional<int64_t> frameCap = std::nullopt);

// Background saves of the project context not yet written.
size_t PendingSaves();

}  // namespace app::autoplay
