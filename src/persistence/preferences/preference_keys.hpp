#pragma once
// Keys of the switches kept in the preference store.
#include <string_view>

namespace orb_utils::preferences {

enum class PreferenceKeys {
  MusicOn = 0, SoundFxOn = 1, VibrationOn = 2,
  Assist = 3,  // the wider perfect-parry window
  KeyFinger = 4, KeyConfirm = 5, KeyBack = 6,  // the keyboard keys of the three roles, as engine key numbers
};

// The key text: the value's name in lower case.
constexpr std::string_view Value(PreferenceKeys key) {
  switch (key) {
    case PreferenceKeys::MusicOn: return "musicon";
    case PreferenceKeys::SoundFxOn: return "soundfxon";
    case PreferenceKeys::VibrationOn: return "vibrationon";
    case PreferenceKeys::Assist: return "assist";
    case PreferenceKeys::KeyFinger: return "keyfinger";
    case PreferenceKeys::KeyConfirm: return "keyconfirm";
    case PreferenceKeys::KeyBack: return "keyback";
  }
  return {};
}

}  // namespace orb_utils::preferences
