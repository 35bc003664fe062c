// Real time into fixed steps for window runs.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/frame_pacer.hpp"

using engine::render::FramePacer;

TEST(FramePacer, StepsFollowRealTimeWithinBounds) {
  const double step = 1.0 / 60.0;
  const struct {
    const char* name;
    std::vector<double> frames;  // real frame lengths
    // A step falls due once three quarters of it have passed. At 144 Hz a frame is about 0.42 of a
    // step, so the second frame (0.83) already gives one and leaves -0.17; the fifth brings that
    // to 1.08 and gives the next.
    std::vector<int> steps;      // steps due after each
  } cases[] = {
      {"vsync at the step, jittering", {step * 1.01, step * 0.99, step * 1.02, step * 0.98}, {1, 1, 1, 1}},
      {"a 144 Hz display: a step every 2.4 frames", {1 / 144.0, 1 / 144.0, 1 / 144.0, 1 / 144.0, 1 / 144.0}, {0, 1, 0, 0, 1}},
      {"a 30 Hz display", {1 / 30.0, 1 / 30.0}, {2, 2}},
      {"a stall drops what is past the bound", {1.0, step}, {FramePacer::kMaxSteps, 1}},
      {"a clock going back counts as nothing", {-1.0, step}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FramePacer pacer(step);
    std::vector<int> got;
    for (double dt : c.frames) got.push_back(pacer.due(dt));
    EXPECT_EQ(got, c.steps);
  }
}

TEST(FramePacer, OverALongRunStepsMatchRealTime) {
  const double step = 1.0 / 60.0;
  FramePacer pacer(step);
  long steps = 0;
  for (int i = 0; i < 7200; ++i) steps += pacer.due(1 / 144.0);  // 50 s
  // 50 s hold 3000 steps. The margin of one covers the part of a step left over, or taken early,
  // when the run ends.
  EXPECT_NEAR(static_cast<double>(steps), 50.0 / step, 1.0);
  FramePacer idle(step);
  idle.due(step * 0.3);
  EXPECT_NEAR(idle.untilNext(), step * 0.45, 1e-12) << "the wait ends a quarter step early";
}
