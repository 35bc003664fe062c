#pragma once
// The device's vibrator: the rumble of the first gamepad that has one. Every call is also recorded,
// so headless runs and tests can see what would have vibrated.
#include <cstdint>
#include <vector>

namespace services {

class Vibrator {
 public:
  // The desktop game turns the device on; headless runs leave it off and only record.
  static void enableDevice(bool on);
  static bool deviceEnabled();

  // Vibrates once for `milliseconds`. The gamepad is looked up on the first call with the device
  // enabled; without one, the call has no effect.
  static void vibrate(int64_t milliseconds);

  // True once a gamepad (or haptic device) with rumble was found.
  static bool hasRumble();

  static const std::vector<int64_t>& calls();
  static void clearCalls();

  // Closes the gamepad and SDL's controller subsystems; the next call looks the device up again.
  static void shutdown();
};

}  // namespace services
