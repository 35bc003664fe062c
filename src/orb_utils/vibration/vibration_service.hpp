#pragma once
// Makes the device vibrate once for a given time; bound in the game context.
#include <cstdint>

#include "di/inject.hpp"

namespace orb_utils::vibration {

class IVibrationService {
 public:
  virtual ~IVibrationService() = default;
  virtual void Vibrate(int64_t milliseconds) = 0;
};

namespace impl {

// Every positive call vibrates (the "vibrationon" preference is not consulted); a duration of 0 ms
// or less asks nothing of the device.
class VibrationService : public IVibrationService {
 public:
  static constexpr const char* TypeName = "VibrationService";
  using Interfaces = di::Interfaces<IVibrationService>;
  void Vibrate(int64_t milliseconds) override;
};

}  // namespace impl
}  // namespace orb_utils::vibration
