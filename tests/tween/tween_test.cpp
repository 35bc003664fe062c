/*
 * Checks single tweens from creation to removal: start values, easing, delays, loops, relative and
 * from modes, pausing and seeking, killing, time scaling, value types and errors thrown by user
 * code. Tests make a tween through getter and setter lambdas over a local variable, step a known
 * number of 1/60 s frames and compare the variable with a hand-computed value. Linear easing is
 * used where a value is sampled midway, so progress and value stay proportional. Handles are kept
 * when a test has to control a tween or ask about its state afterwards.
 */
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "tween_fixture.hpp"

using tween::Ease;
using tween::LoopType;

namespace {

class Tweens : public TweenTest {};

TEST_F(Tweens, RunsFromTheCurrentValueAndEndsWithCallbacks) {
  float v = 2.f;
  std::vector<std::string> log;
  auto t = floatTween(v, 12.f, 1.f).setEase(Ease::Linear);
  // Each callback appends its name, so the log checks order as well as count: completion is
  // reported before the automatic kill.
  t.onStart([&] { log.push_back("start"); })
      .onComplete([&] { log.push_back("complete"); })
      .onKill([&] { log.push_back("kill"); });
  EXPECT_FLOAT_EQ(v, 2.f);  // nothing happens before the first frame
  seconds(0.5);
  EXPECT_NEAR(v, 7.f, 1e-4);
  EXPECT_TRUE(t.isPlaying());
  EXPECT_NEAR(t.elapsed(), 0.5f, 1e-5);
  seconds(0.5);
  EXPECT_FLOAT_EQ(v, 12.f);
  EXPECT_FALSE(t.isActive());  // auto-killed
  EXPECT_EQ(log, (std::vector<std::string>{"start", "complete", "kill"}));
  // A dead handle is inert.
  t.kill();
  t.complete();
  t.goTo(0.f);
  // The handle outlives its tween. Calls through it do nothing, and queries return neutral values
  // such as a zero duration.
  EXPECT_FLOAT_EQ(t.duration(), 0.f);
}

TEST_F(Tweens, DefaultEaseIsOutQuad) {
  float v = 0.f;
  floatTween(v, 10.f, 1.f);
  seconds(0.5);
  // OutQuad at half time gives 1 - (1 - 0.5)^2 = 0.75, hence 7.5 rather than the linear 5.
  EXPECT_NEAR(v, 7.5f, 1e-3);
}

// The getter is read when the delay ends, not when the tween is made. The change to 4 at 0.25 s
// therefore becomes the start value, and the tween covers 6 units instead of 10.
TEST_F(Tweens, DelayReadsTheStartValueWhenItStarts) {
  float v = 0.f;
  auto t = floatTween(v, 10.f, 1.f).setEase(Ease::Linear).setDelay(0.5f);
  seconds(0.25);
  EXPECT_FLOAT_EQ(v, 0.f);
  v = 4.f;  // changed during the delay
  seconds(0.25);
  EXPECT_NEAR(v, 4.f, 1e-4);
  seconds(0.5);
  EXPECT_NEAR(v, 7.f, 1e-3);  // halfway from 4 to 10
  // The elapsed time excludes the delay: 1 s of frames minus 0.5 s of waiting.
  EXPECT_NEAR(t.elapsed(), 0.5f, 1e-4);
}

// One row of the loop table: a linear 0 to 10 tween of 1 s per loop is sampled once, `at` seconds
// after it was made. A loop count of -1 means endless.
struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  double at;
  float expected;
};

class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, ValueAtTime) {
  const auto& c = GetParam();
  float v = 0.f;
  floatTween(v, 10.f, 1.f).setEase(Ease::Linear).setLoops(c.loops, c.type);
  seconds(c.at);
  EXPECT_NEAR(v, c.expected, 2e-3) << c.name;
}

// Rows sampled past the last loop check the value that stays behind. Worked examples: incremental
// at 1.5 s is one full 10 plus half of the next, 15; endless yoyo at 5.25 s is a quarter into its
// sixth loop, which runs backwards, so 10 - 2.5 = 7.5. The row name also becomes the test name, so
// it has to be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Loops,
                         ::testing::Values(LoopCase{"restart_second_loop", LoopType::Restart, 3, 1.25, 2.5f},
                                           LoopCase{"restart_end", LoopType::Restart, 3, 4.0, 10.f},
                                           LoopCase{"yoyo_back", LoopType::Yoyo, 2, 1.25, 7.5f},
                                           LoopCase{"yoyo_even_ends_at_start", LoopType::Yoyo, 2, 3.0, 0.f},
                                           LoopCase{"yoyo_third_forward", LoopType::Yoyo, 3, 2.5, 5.f},
                                           LoopCase{"incremental_second", LoopType::Incremental, 3, 1.5, 15.f},
                                           LoopCase{"incremental_end", LoopType::Incremental, 3, 3.5, 30.f},
                                           LoopCase{"endless_yoyo", LoopType::Yoyo, -1, 5.25, 7.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tweens, EndlessLoopsKeepGoingAndCountLoops) {
  float v = 0.f;
  int steps = 0;
  auto t = floatTween(v, 1.f, 0.5f).setLoops(-1).onStepComplete([&] { ++steps; });
  seconds(10.0);
  EXPECT_TRUE(t.isActive());
  // 10 s of 0.5 s loops. The last loop ends exactly on the last frame, so both counts must already
  // include it.
  EXPECT_EQ(t.completedLoops(), 20);
  EXPECT_EQ(steps, 20);
  // With endless loops the full duration is infinite, not a large number or a negative one.
  EXPECT_TRUE(std::isinf(t.duration(true)));
}

TEST_F(Tweens, RelativeAndFrom) {
  float a = 3.f;
  // Relative adds the end value to the start: 3 + 2 = 5, so 4 at half time.
  floatTween(a, 2.f, 1.f).setEase(Ease::Linear).setRelative();
  float b = 3.f;
  // Here the given value is where the tween begins and the current value is where it ends: from 10
  // down to 3, halfway 6.5.
  floatTween(b, 10.f, 1.f).setEase(Ease::Linear).from();
  EXPECT_FLOAT_EQ(b, 10.f);  // jumps to the from-value at once
  float c = 3.f;
  // The from-value is itself an offset: 3 + 2 = 5, then back down to 3.
  floatTween(c, 2.f, 1.f).setEase(Ease::Linear).from(true);
  EXPECT_FLOAT_EQ(c, 5.f);
  seconds(0.5);
  EXPECT_NEAR(a, 4.f, 1e-3);
  EXPECT_NEAR(b, 6.5f, 1e-3);
  EXPECT_NEAR(c, 4.f, 1e-3);
  seconds(0.5);
  EXPECT_FLOAT_EQ(a, 5.f);
  EXPECT_FLOAT_EQ(b, 3.f);
  EXPECT_FLOAT_EQ(c, 3.f);
}

TEST_F(Tweens, KillWithAndWithoutCompleting) {
  float a = 0.f, b = 0.f;
  int completedA = 0, completedB = 0, killedA = 0;
  auto ta = floatTween(a, 10.f, 1.f).setEase(Ease::Linear).onComplete([&] { ++completedA; }).onKill([&] { ++killedA; });
  auto tb = floatTween(b, 10.f, 1.f).setEase(Ease::Linear).onComplete([&] { ++completedB; });
  seconds(0.5);
  ta.kill();
  // Completing jumps to the end value and runs onComplete before the handle goes dead. The plain
  // kill above leaves the value at 5 and runs only onKill.
  tb.kill(true);
  EXPECT_NEAR(a, 5.f, 1e-3);
  EXPECT_FLOAT_EQ(b, 10.f);
  EXPECT_EQ(completedA, 0);
  EXPECT_EQ(killedA, 1);
  EXPECT_EQ(completedB, 1);
  seconds(0.5);
  EXPECT_NEAR(a, 5.f, 1e-3);  // stays where it was killed
  ta.kill();                  // killing twice is safe
  EXPECT_EQ(killedA, 1);
}

TEST_F(Tweens, KillByTarget) {
  int ownerA = 0, ownerB = 0;
  float x = 0, y = 0, z = 0;
  floatTween(x, 1.f, 1.f).setTarget(&ownerA);
  floatTween(y, 1.f, 1.f).setTarget(&ownerA);
  auto other = floatTween(z, 1.f, 1.f).setTarget(&ownerB);
  EXPECT_TRUE(tween::isTweening(&ownerA));
  // The return value is the number of tweens ended, and the kill takes effect without waiting for
  // a frame.
  EXPECT_EQ(tween::kill(&ownerA), 2);
  EXPECT_FALSE(tween::isTweening(&ownerA));
  EXPECT_EQ(tween::kill(&ownerA), 0);
  EXPECT_TRUE(other.isActive());
  EXPECT_EQ(tween::kill(nullptr), 0);  // untargeted tweens are not "the null target"
  // Completing by target writes the end value at once, which is why z can be checked without
  // stepping.
  EXPECT_EQ(tween::kill(&ownerB, true), 1);
  EXPECT_FLOAT_EQ(z, 1.f);
}

TEST_F(Tweens, PausePlayGotoRewindRestart) {
  float v = 0.f;
  // With auto-kill off the tween stays active after finishing, so rewind and restart still have
  // something to act on.
  auto t = floatTween(v, 10.f, 1.f).setEase(Ease::Linear).setAutoKill(false);
  seconds(0.25);
  t.pause();
  seconds(0.5);
  EXPECT_NEAR(v, 2.5f, 1e-3);
  EXPECT_FALSE(t.isPlaying());
  // Seeking writes the value at once but does not resume a paused tween.
  t.goTo(0.8f);
  EXPECT_NEAR(v, 8.f, 1e-4);
  EXPECT_FALSE(t.isPlaying());
  t.play();
  // Playback goes on from the new position, so 0.8 s plus 0.2 s reaches the end.
  seconds(0.2);
  EXPECT_FLOAT_EQ(v, 10.f);
  EXPECT_TRUE(t.isComplete());
  EXPECT_TRUE(t.isActive());  // not auto-killed
  t.rewind();
  EXPECT_FLOAT_EQ(v, 0.f);
  t.restart();
  seconds(0.5);
  EXPECT_NEAR(v, 5.f, 1e-3);
  // Nothing else ends this tween now, and its setter refers to the local v, so it is ended before
  // v goes out of scope.
  t.kill();
}

TEST_F(Tweens, TimeScaleAndUnscaledTime) {
  float fast = 0.f, scaled = 0.f, unscaled = 0.f;
  floatTween(fast, 1.f, 1.f).setEase(Ease::Linear).setTimeScale(2.f);
  floatTween(scaled, 1.f, 1.f).setEase(Ease::Linear);
  // This tween follows unscaled time, so it keeps running while the engine's time scale is 0.
  floatTween(unscaled, 1.f, 1.f).setEase(Ease::Linear).setUpdate(true);
  engine::Time::setTimeScale(0.f);  // the game is paused
  seconds(0.5);
  EXPECT_FLOAT_EQ(scaled, 0.f);
  EXPECT_FLOAT_EQ(fast, 0.f);
  EXPECT_NEAR(unscaled, 0.5f, 1e-3);
  engine::Time::setTimeScale(1.f);
  seconds(0.25);
  // The tween's own scale multiplies the engine's: 0.25 s x 2. Nothing was gained during the
  // pause.
  EXPECT_NEAR(fast, 0.5f, 1e-3);
  EXPECT_NEAR(scaled, 0.25f, 1e-3);
}

TEST_F(Tweens, ValueTypesInterpolate) {
  engine::Vec3 p(0.f);
  engine::Color c(0, 0, 0, 0);
  engine::Quat q = engine::math::identity();
  tween::to<engine::Vec3>([&] { return p; }, [&](const engine::Vec3& v) { p = v; }, {2, 4, 6}, 1.f).setEase(Ease::Linear);
  tween::to<engine::Color>([&] { return c; }, [&](const engine::Color& v) { c = v; }, {1, 0.5f, 0, 1}, 1.f)
      .setEase(Ease::Linear);
  tween::to<engine::Quat>([&] { return q; }, [&](const engine::Quat& v) { q = v; },
                          engine::math::angleAxis(90.f, {0, 1, 0}), 1.f)
      .setEase(Ease::Linear);
  seconds(0.5);
  EXPECT_NEAR(p.y, 2.f, 1e-3);
  EXPECT_NEAR(c.g, 0.25f, 1e-3);
  EXPECT_NEAR(c.a, 0.5f, 1e-3);
  // Halfway through a 90 degree turn the rotation is 45 degrees from where it began, which plain
  // blending without normalising would not guarantee.
  EXPECT_NEAR(engine::math::angle(q, engine::math::identity()), 45.f, 0.1f);
}

// The generic value path (vectors, colours, rotations) with the settings the float path is tested with.
TEST_F(Tweens, ValueTweensHonourRelativeFromAndLoops) {
  using engine::Vec3;
  namespace m = engine::math;
  // A named setting applied to a finished tween definition. The handle is passed by value, and the
  // copy controls the same tween.
  struct Case {
    const char* name;
    std::function<void(tween::Tween)> set;
    double at;
    Vec3 expected;
  };
  // Each case runs from (1, 2, 3) with (2, 4, 6) as the given value. On x: relative ends at 3 and
  // is at 2 halfway; from goes 2 to 1, so 1.5; relative from goes 3 to 1, so 2; yoyo is a quarter
  // of the way back from 2, so 1.75. Incremental gains 1 per loop, so 2.5 loops give 3.5.
  const Case cases[] = {
      {"relative", [](tween::Tween t) { t.setRelative(); }, 0.5, {2, 4, 6}},
      {"from", [](tween::Tween t) { t.from(); }, 0.5, {1.5f, 3, 4.5f}},
      {"relative from", [](tween::Tween t) { t.from(true); }, 0.5, {2, 4, 6}},
      {"yoyo back", [](tween::Tween t) { t.setLoops(2, LoopType::Yoyo); }, 1.25, {1.75f, 3.5f, 5.25f}},
      {"incremental", [](tween::Tween t) { t.setLoops(3, LoopType::Incremental); }, 2.5, {3.5f, 7, 10.5f}},
      {"incremental end", [](tween::Tween t) { t.setLoops(2, LoopType::Incremental); }, 3.0, {3, 6, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 p(1, 2, 3);
    c.set(tween::to<Vec3>([&] { return p; }, [&](const Vec3& v) { p = v; }, Vec3(2, 4, 6), 1.f).setEase(Ease::Linear));
    seconds(c.at);
    EXPECT_NEAR(glm::distance(p, c.expected), 0.f, 2e-3f) << p.x << " " << p.y << " " << p.z;
    // The setter holds a reference to p, which lives only for this iteration. A tween left running
    // would write to a dead variable in the next one.
    tween::killAll();
    frames(1);
  }
  // Incremental rotations turn further each loop: three quarter turns about y.
  engine::Quat q = m::identity();
  tween::to<engine::Quat>([&] { return q; }, [&](const engine::Quat& v) { q = v; }, m::angleAxis(90.f, {0, 1, 0}), 1.f)
      .setEase(Ease::Linear)
      .setLoops(3, LoopType::Incremental);
  seconds(2.5);
  // Two and a half quarter turns make 225 degrees. Comparing against the rotation itself shows the
  // direction too, since the angle from identity would read 135 either way round.
  EXPECT_NEAR(m::angle(q, m::angleAxis(225.f, {0, 1, 0})), 0.f, 0.2f);
  seconds(1.0);
  EXPECT_NEAR(m::angle(q, m::angleAxis(270.f, {0, 1, 0})), 0.f, 0.1f);
}

TEST_F(Tweens, ThrowingCallbackIsLoggedAndOthersRun) {
  engine::LogCapture logs;
  float a = 0, b = 0;
  // An exception from a callback must not escape the update: it is logged, the other tween still
  // finishes, and the throwing one is removed like any completed tween.
  floatTween(a, 1.f, 0.1f).onComplete([] { throw std::runtime_error("cb failed"); });
  floatTween(b, 1.f, 0.2f);
  seconds(0.3);
  EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "cb failed"));
  EXPECT_FLOAT_EQ(b, 1.f);
  EXPECT_EQ(tween::activeCount(), 0u);
}

TEST_F(Tweens, ThrowingSetterKillsOnlyItsTween) {
  engine::LogCapture logs;
  float before = 0, after = 0;
  // Tweens are made both before and after the throwing one, so a failure that cut the update short
  // would show on either side of it.
  floatTween(before, 1.f, 1.f).setEase(Ease::Linear);
  auto bad = tween::to<float>([] { return 0.f; },
                              [](const float& v) {
                                if (v > 0.25f) throw std::runtime_error("setter broke");
                              },
                              1.f, 1.f)
                 .setEase(Ease::Linear);
  floatTween(after, 1.f, 1.f).setEase(Ease::Linear);
  seconds(0.5);  // the bad tween runs on the per-frame fast path when it throws
  EXPECT_FALSE(bad.isActive());
  // Exactly one error: the tween dies at its first throw, just after 0.25 s, instead of throwing
  // again on later frames.
  EXPECT_EQ(logs.count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(logs.contains("setter broke"));
  EXPECT_NEAR(before, 0.5f, 1e-3);
  EXPECT_NEAR(after, 0.5f, 1e-3);
}

TEST_F(Tweens, TweenMadeInsideAFrameStartsNextFrameAndCallbacksMayChain) {
  float v = 0.f;
  float w = 0.f;
  int frameOfEnd = -1;
  floatTween(v, 1.f, 0.5f).onComplete([&] {
    // Made during frame 30, the second tween takes its first step in frame 31 and its thirtieth in
    // frame 60.
    floatTween(w, 1.f, 0.5f).onComplete([&] { frameOfEnd = static_cast<int>(engine::Time::frameCount()); });
  });
  seconds(1.2);
  EXPECT_EQ(frameOfEnd, 60);  // 30 frames, then 30 more from the next frame
  EXPECT_FLOAT_EQ(w, 1.f);
}

TEST_F(Tweens, EngineShutdownDropsTweensAndTheirHandles) {
  float v = 0.f;
  auto t = floatTween(v, 1.f, 1.f);
  // Destroying the engine drops its tweens while the handle still exists, and the handle must
  // report inactive rather than reach for the old tween.
  engine_.reset();
  EXPECT_FALSE(t.isActive());
  engine_ = std::make_unique<engine::Engine>();
  frames(2);
  // Frames of the new engine must not write through the old setter.
  EXPECT_FLOAT_EQ(v, 0.f);
}

}  // namespace

namespace {
// Endless loops shorter than a frame never spin an update: a loop at or below the time epsilon
// completes once per update, longer ones a bounded number of times.
TEST_F(Tweens, EndlessTinyLoopsNeverSpinAnUpdate) {
  // The first three durations allow exactly one loop per update. At 2e-5 s about 833 loops would
  // fit into one 1/60 s frame, so that row is held to the per-update limit instead.
  struct Case {
    float duration;
    LoopType type;
    int maxLoopsPerFrame;
  } cases[] = {
      {1e-5f, LoopType::Restart, 1},     {1e-6f, LoopType::Yoyo, 1},
      {1e-7f, LoopType::Incremental, 1}, {2e-5f, LoopType::Restart, tween::detail::kMaxLoopsPerUpdate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    float v = 0.f;
    int steps = 0;
    auto t = floatTween(v, 1.f, c.duration).setLoops(-1, c.type).onStepComplete([&] { ++steps; });
    auto s = tween::sequence().append(floatTween(v, 2.f, 0.1f)).appendInterval(c.duration);
    // An endless sequence made only of an interval takes the same tiny loops without any child
    // tween.
    tween::Sequence tiny = tween::sequence();
    tiny.appendInterval(c.duration).setLoops(-1, c.type);
    frames(5);
    EXPECT_TRUE(t.isActive());
    EXPECT_TRUE(tiny.isActive());
    if (c.maxLoopsPerFrame == 1) {
      EXPECT_EQ(t.completedLoops(), 5);
    } else {
      // More than one loop per frame on average, but no more than the limit for each of the 5
      // frames.
      EXPECT_GT(t.completedLoops(), 5);
      EXPECT_LE(t.completedLoops(), 5 * c.maxLoopsPerFrame);
    }
    // Loops taken together within one update still report one step each.
    EXPECT_EQ(steps, t.completedLoops());
    EXPECT_TRUE(std::isfinite(v));
    // These tweens refer to v and steps, which end with this iteration, and the endless ones would
    // not stop by themselves.
    t.kill();
    tiny.kill();
    s.kill();
  }
}
}  // namespace
