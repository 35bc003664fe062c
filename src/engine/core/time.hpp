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

  // Spans of game time against a limit, the limit included. Times are frame x step in doubles, so a
  // span of exactly 42 frames of 1/60 s reads 0.70000000000000007 for most start frames: these compare
  // with a tolerance of a millionth of a (scaled) step plus the rounding of the times compared. That
  // is far below one frame: a span of exactly the limit passes, one frame more never does.
  static double elapsedSince(double start);               // time() - start
  static bool withinLimit(double span, double limit);     // span <= limit
  static bool reachedLimit(double span, double limit);    // span >= limit
  static bool elapsedWithin(double start, double limit);  // withinLimit(elapsedSince(start), limit)
  static double limitTolerance(double limit);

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
