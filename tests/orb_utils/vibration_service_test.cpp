// The vibration service over the recording vibrator (headless: the device stays off).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "orb_utils/vibration/vibration_service.hpp"
#include "persistence/preferences/in_memory_preference_store.hpp"
#include "services/vibrator.hpp"

namespace {

TEST(VibrationServiceTest, PositiveDurationsReachTheVibratorOthersNever) {
  services::Vibrator::clearCalls();
  orb_utils::vibration::impl::VibrationService service;
  orb_utils::vibration::IVibrationService& vibration = service;
  for (int64_t ms : {int64_t{300}, int64_t{0}, int64_t{-5}, int64_t{370}, int64_t{450}, int64_t{300}})
    vibration.Vibrate(ms);
  EXPECT_EQ(services::Vibrator::calls(), (std::vector<int64_t>{300, 370, 450, 300}));
  services::Vibrator::clearCalls();
}

// The player's switch is read at every call, so turning it off in the settings takes effect at once.
TEST(VibrationServiceTest, TheVibrationSwitchIsHonouredAtEveryCall) {
  services::Vibrator::clearCalls();
  auto prefs = std::make_shared<orb_utils::preferences::InMemoryPreferenceStore>();
  orb_utils::vibration::impl::VibrationService service(prefs);
  service.Vibrate(300);  // no key yet: on
  prefs->SetValue<bool>("vibrationon", false);
  service.Vibrate(370);
  prefs->SetValue<bool>("vibrationon", true);
  service.Vibrate(450);
  prefs->SetValue<std::string>("vibrationon", "no");  // not a switch: the default
  service.Vibrate(300);
  EXPECT_EQ(services::Vibrator::calls(), (std::vector<int64_t>{300, 450, 300}));
  services::Vibrator::clearCalls();
}

}  // namespace
