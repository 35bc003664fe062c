#pragma once
// Stand-in for the game-analytics SDK: progression events. Each is one NDJSON line
// {"id","ts","status","level1"[,"level2","level3"]} in game_analytics.ndjson in the app folder.
#include <string>
#include <string_view>

#include "services/analytics/event_backend.hpp"

namespace services::analytics {

enum class EProgressionStatus { Start, Complete, Fail };

class GameAnalytics final : public EventBackend {
 public:
  static GameAnalytics& Instance();
  static constexpr const char* kFileName = "game_analytics.ndjson";

  GameAnalytics() : EventBackend("GameAnalytics", kFileName) {}

  // Keys come from the settings (game key and secret); uploads when an endpoint and key are set.
  void Initialize();
  bool Initialized() const { return IsOpen(); }
  void AddProgressionEvent(EProgressionStatus status, std::string_view level1, std::string_view level2 = {},
                           std::string_view level3 = {});
  void Shutdown() { Close(); }
};

const char* ToString(EProgressionStatus status);

}  // namespace services::analytics
