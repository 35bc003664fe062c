#pragma once
// Keys of the switches kept in the preference store.
#include <string_view>

namespace orb_utils::preferences {

enum class PreferenceKeys { MusicOn = 0, SoundFxOn = 1, VibrationOn = 2 };

// The key text: the value's name in lower case.
constexpr std::string_view Value(PreferenceKeys key) {
  switch (key) {
    case PreferenceKeys::MusicOn: return "musicon";
    case PreferenceKeys::SoundFxOn: return "soundfxon";
    case PreferenceKeys::VibrationOn: return "vibrationon";
  }
  return {};
}

}  // namespace orb_utils::preferences
