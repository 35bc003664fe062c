/*
 * Holds the player's settings as plain values and lists them for the JSON codec.
 */
#pragma once
// The player's settings record; a new one holds zeros and false.
#include <cstdint>

#include "persistence/json/record_codec.hpp"

namespace runtime::services::player_settings {

struct PlayerSettings {
  std::int32_t LanguageIndex = 0;
  std::int32_t FontSizeIndex = 0;
  std::int32_t ResolutionIndex = 0;
  bool WindowedMode = false;
  float VolumeValue = 0.0f;

  // Drives both saving and loading: a member missing here is never stored, and changing a quoted
  // name makes values saved under the old one go unread.
  template <class V>
  void visit(V& v) {
    v("LanguageIndex", LanguageIndex);
    v("FontSizeIndex", FontSizeIndex);
    v("ResolutionIndex", ResolutionIndex);
    v("WindowedMode", WindowedMode);
    v("VolumeValue", VolumeValue);
  }
  bool operator==(const PlayerSettings&) const = default;
};

}  // namespace runtime::services::player_settings

ORB_UTILS_DECLARE_RECORD_CODEC(runtime::services::player_settings::PlayerSettings);
