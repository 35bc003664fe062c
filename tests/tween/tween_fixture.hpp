#pragma once
#include "support/headless_engine_test.hpp"
#include "tween/tween.hpp"

// A tween made between frames makes its first step in the next frame, so after n frames it has
// run n / 60 seconds.
class TweenTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    tween::install();
  }
  // Runs until `seconds` of tween time have passed since the tweens were made.
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  tween::Tween floatTween(float& v, float end, float duration) {
    return tween::to<float>([&v] { return v; }, [&v](const float& x) { v = x; }, end, duration);
  }
};
