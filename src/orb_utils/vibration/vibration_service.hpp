#pragma once
// Makes the device vibrate once for a given time; bound in the game context.
#include <cstdint>
#include <memory>

#include "di/inject.hpp"
#include "persistence/preferences/ipreference_store.hpp"

#include "di/inject.hpp"

namespace orb_utils::vibration {

class IVibrationService {
 public:
  virtual ~IVibrationService() = default;
  virtual void Vibrate(int64_t milliseconds) = 0;
};

namespace impl {

// A positive call vibrates unless the player switched vibration off ("vibrationon" false; missing
// reads as on, and without a preference store every call vibrates); a duration of 0 ms or less asks
// nothing of the device.
class VibrationService : public IVibrationService {
 public:
  static constexpr const char* TypeName = "VibrationService";
  using Interfaces = di::Interfaces<IVibrationService>;
  using Inject = di::Inject<di::Opt<::orb_utils::preferences::IPreferenceStore>>;
  explicit VibrationService(std::shared_ptr<::orb_utils::preferences::IPreferenceStore> preferences = nullptr)
      : _preferences(std::move(preferences)) {}
  void Vibrate(int64_t milliseconds) override;

 private:
  std::shared_ptr<::orb_utils::preferences::IPreferenceStore> _preferences;
};

}  // namespace impl
}  // namespace orb_utils::vibration
