/*
 * Checks that Vibrator records each requested duration with or without a device, and that SDL's
 * controller subsystem stays down while no device is enabled and after shutdown. The recorded
 * calls and the enabled flag are static, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <SDL.h>

#include "engine/core/log.hpp"
#include "services/vibrator.hpp"

using services::Vibrator;

namespace {

class VibratorTest : public ::testing::Test {
 protected:
  void SetUp() override { Vibrator::clearCalls(); }
  void TearDown() override {
    Vibrator::enableDevice(false);
    Vibrator::shutdown();
    Vibrator::clearCalls();
  }
};

TEST_F(VibratorTest, HeadlessCallsAreRecordedAndTouchNoDevice) {
  for (int64_t ms : {300, 370, 450, 0}) Vibrator::vibrate(ms);
  EXPECT_EQ(Vibrator::calls(), (std::vector<int64_t>{300, 370, 450, 0}));
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC), 0u);
  EXPECT_FALSE(Vibrator::hasRumble());
}

TEST_F(VibratorTest, WithoutAGamepadTheDeviceIsLookedUpOnceAndHasNoEffect) {
  engine::LogCapture log;
  Vibrator::enableDevice(true);
  Vibrator::vibrate(300);
  // Asked after the first vibrate, which makes the look-up; with a joystick attached, the checks
  // below would depend on the hardware.
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is attached";
  Vibrator::vibrate(450);
  EXPECT_EQ(Vibrator::calls(), (std::vector<int64_t>{300, 450}));
  EXPECT_FALSE(Vibrator::hasRumble());
  size_t lines = 0;
  for (const auto& line : log.lines())
    if (line.text.find("[Vibrator]") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1u);  // one look-up, one line
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  Vibrator::shutdown();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

}  // namespace
