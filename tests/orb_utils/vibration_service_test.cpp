// The vibration service over the recording vibrator (headless: the device stays off).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "orb_utils/vibration/vibration_service.hpp"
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

}  // namespace
