#pragma once
// Real time into fixed steps: a window run steps the game exactly as a headless one, and each rendered
// frame runs as many steps as the real time since the last one asks for.
#include <algorithm>
#include <cmath>

namespace engine::render {

class FramePacer {
 public:
  // More than this many steps behind, the rest is dropped: the game slows down instead of spiralling.
  static constexpr int kMaxSteps = 4;
  // A step is taken up to a quarter step early, so vsync's jitter around the step gives one step per
  // frame instead of a 0, 2, 1, 0, 2 pattern.
  static constexpr double kEarly = 0.25;

  explicit FramePacer(double step) : step_(step > 0 ? step : 1.0 / 60.0) {}

  // Adds one frame's real length (seconds); returns the steps due now, 0..kMaxSteps.
  int due(double realDelta) {
    owed_ += std::max(0.0, realDelta);
    int n = static_cast<int>(std::floor(owed_ / step_ + kEarly));
    if (n > kMaxSteps) {
      owed_ = 0;
      return kMaxSteps;
    }
    owed_ -= n * step_;
    return n;
  }
  // Seconds until the next step is due (0 when one is due now).
  double untilNext() const { return std::max(0.0, (1.0 - kEarly) * step_ - owed_); }

 private:
  double step_;
  double owed_ = 0;
};

}  // namespace engine::render
