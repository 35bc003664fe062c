#pragma once
// Frame time. Headless runs use a fixed step; times since start are computed in double precision
// from the frame count, so "0.7 s after" is decided the same way every run.
#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime();          // scaled
  static float unscaledDeltaTime();
  static double time();              // scaled seconds since start
  static double unscaledTime();
  static double realtimeSinceStartup();  // wall clock
  static float timeScale();
  static void setTimeScale(float scale);  // clamped at 0
  static int64_t frameCount();
  static bool fixedStep();
  static double step();

  struct State {
    bool fixed = true;
    double step = 1.0 / 60.0;
    double maxDelta = 0.1;  // real-time frames are clamped to this
    float scale = 1.f;
    int64_t frame = 0;
    double unscaledDt = 0, scaledDt = 0;
    double unscaled = 0, scaled = 0;
    // Scaled time = anchorScaled + (frame - anchorFrame) * step * scale, in fixed mode.
    int64_t anchorFrame = 0;
    double anchorScaled = 0;
    double startWall = 0;
    void advance(double realDelta);
    void startClock();  // realtimeSinceStartup counts from now
  };
  static State& state();
};

}  // namespace engine
