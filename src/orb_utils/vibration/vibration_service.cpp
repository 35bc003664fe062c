#include "orb_utils/vibration/vibration_service.hpp"

#include <exception>

#include "persistence/preferences/preference_keys.hpp"
#include "services/vibrator.hpp"

namespace orb_utils::vibration::impl {

void VibrationService::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  using ::orb_utils::preferences::PreferenceKeys;
  if (_preferences) {
    bool on = true;
    try {
      on = _preferences->GetValue<bool>(Value(PreferenceKeys::VibrationOn), true);
    } catch (const std::exception&) {
      // a value of another kind under the key reads as the default
    }
    if (!on) return;
  }
  services::Vibrator::vibrate(milliseconds);
}

}  // namespace orb_utils::vibration::impl
