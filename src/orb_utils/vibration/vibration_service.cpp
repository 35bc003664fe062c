#include "orb_utils/vibration/vibration_service.hpp"

#include "services/vibrator.hpp"

namespace orb_utils::vibration::impl {

void VibrationService::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  services::Vibrator::vibrate(milliseconds);
}

}  // namespace orb_utils::vibration::impl
