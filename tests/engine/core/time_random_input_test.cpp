/*
 * Checks the clock, the random source, polled input, the frame loop and events. Time, Random and
 * Input are reached through static calls, so the tests set their state directly and then run
 * frames or draw values. The frame loop and the event share one rule: a callback that throws is
 * logged and the ones after it still run.
 */
#include "engine/core/event.hpp"
#include "engine/core/input.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "core_fixture.hpp"

using namespace engine;

class TimeTest : public testing_support::CoreTest {};

TEST_F(TimeTest, FixedStepTimeIsExactFromTheFrameCount) {
  engine_->runFrames(42);
  EXPECT_EQ(Time::frameCount(), 42);
  // Compared exactly, since time is the frame count times the step with a single rounding. The
  // float sum below rounds at each of its 42 additions.
  EXPECT_EQ(Time::time(), 42.0 * (1.0 / 60.0));
  EXPECT_LE(Time::time() - 0.7, 1e-12);
  float summed = 0;
  for (int i = 0; i < 42; ++i) summed += 1.f / 60.f;
  EXPECT_NE(static_cast<double>(summed), Time::time()) << "the float sum drifts; the engine doesn't";
  Time::setTimeScale(0.5f);
  engine_->runFrames(60);
  // A new scale affects later frames only: 42 frames give 0.7 s, the next 60 give 0.5 s at half
  // speed. Unscaled time counts all 102.
  EXPECT_NEAR(Time::time(), 0.7 + 0.5, 1e-12);
  EXPECT_NEAR(Time::unscaledTime(), 102.0 / 60.0, 1e-12);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f / 60.f);
  Time::setTimeScale(0.f);
  engine_->runFrame();
  EXPECT_EQ(Time::deltaTime(), 0.f);
}

TEST_F(TimeTest, RealTimeFramesAreClamped) {
  Time::state().fixed = false;
  // Without the fixed step the 5 seconds passed in would count, but a frame is cut to 0.1 s.
  engine_->runFrame(5.0);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1, 1e-6);
}

TEST_F(TimeTest, SeededRandomRepeatsAndRangesHoldTheirEnds) {
  // Mixes the different kinds of draw so that one seed must govern them all.
  auto draw = [] {
    std::vector<double> v;
    for (int i = 0; i < 50; ++i) {
      v.push_back(Random::range(0, 10));
      v.push_back(Random::range(-1.f, 1.f));
      v.push_back(static_cast<double>(Random::secureUniform(1000)));
      v.push_back(Random::standard()());
      v.push_back(Random::insideUnitCircle().x);
    }
    return v;
  };
  Random::seed(7);
  auto a = draw();
  Random::seed(7);
  auto b = draw();
  EXPECT_EQ(a, b);
  Random::seed(8);
  EXPECT_NE(draw(), a);
  for (int i = 0; i < 2000; ++i) {
    int r = Random::range(3, 6);
    // The integer range excludes its upper end (3, 4 or 5); the float range may return it.
    EXPECT_TRUE(r >= 3 && r < 6);
    float f = Random::range(2.f, 2.5f);
    EXPECT_TRUE(f >= 2.f && f <= 2.5f);
    EXPECT_LE(glm::length(Random::insideUnitCircle()), 1.f + 1e-6f);
  }
  // Degenerate bounds have defined results: an empty range yields its lower end, a bound of 0
  // yields 0.
  EXPECT_EQ(Random::range(5, 5), 5);
  EXPECT_EQ(Random::secureUniform(0), 0u);
  EXPECT_LT(Random::secureUniform(1ull << 40), 1ull << 40);
}

TEST_F(TimeTest, InputFedBetweenFramesIsSeenForOneFrame) {
  std::vector<std::string> seen;
  // Polls during Update, in this fixed order, which sets the order of the expected lists.
  engine_->loop().add(Phase::Update, -1, [&] {
    if (Input::pointerDown(0)) seen.push_back("down");
    if (Input::pointerHeld(0)) seen.push_back("held");
    if (Input::pointerUp(0)) seen.push_back("up");
    if (Input::keyDown(Key::Space)) seen.push_back("space");
  });
  Input::feedPointerDown(0, {10, 20});
  Input::feedKeyDown(Key::Space);
  engine_->runFrame();
  // A press counts as down and held in the same frame; a release frame reports up without held.
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "held", "space"}));
  EXPECT_EQ(Input::pointerPosition(0), Vec2(10, 20));
  seen.clear();
  Input::feedKeyDown(Key::Space);  // key repeat: no second "down"
  engine_->runFrame();
  EXPECT_EQ(seen, (std::vector<std::string>{"held"}));
  seen.clear();
  Input::feedPointerMove(0, {30, 40});
  Input::feedPointerUp(0, {30, 40});
  engine_->runFrame();
  EXPECT_EQ(seen, (std::vector<std::string>{"up"}));
  seen.clear();
  engine_->runFrame();
  EXPECT_TRUE(seen.empty());
  // A released pointer leaves the list once its "up" frame has passed.
  EXPECT_TRUE(Input::pointers().empty());
}

TEST_F(TimeTest, FrameLoopRunsPhasesInOrderAndSurvivesExceptions) {
  LogCapture logs;
  std::vector<std::string> order;
  auto& loop = engine_->loop();
  // Registered out of order on purpose: phases decide first, then the number, so 0 precedes 400
  // within Animate.
  loop.add(Phase::Render, 0, [&] { order.push_back("render"); });
  loop.add(Phase::Animate, 400, [&] { order.push_back("reactive"); });
  loop.add(Phase::Animate, 0, [&] { order.push_back("tweens"); });
  // Runs before the tick with number 1, which must still be reached. The label prefixes the logged
  // message.
  loop.add(Phase::Tick, 0, [&] { throw std::runtime_error("tick failed"); }, "bad tickable");
  loop.add(Phase::Tick, 1, [&] { order.push_back("tick"); });
  int late = loop.add(Phase::LateUpdate, 10, [&] { order.push_back("late"); });
  engine_->runFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"tick", "tweens", "reactive", "late", "render"}));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "bad tickable: tick failed"));
  order.clear();
  loop.remove(late);
  engine_->runFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"tick", "tweens", "reactive", "render"}));
}

TEST_F(TimeTest, AThrowingEventHandlerIsLoggedAndOthersStillHear) {
  LogCapture logs;
  Event<int> e;
  int heard = 0;
  // Subscribed first, so the second handler hears 7 only if delivery goes on after the exception.
  e.subscribe([](int) { throw std::runtime_error("handler broke"); });
  e.subscribe([&](int v) { heard = v; });
  e.invoke(7);
  EXPECT_EQ(heard, 7);
  EXPECT_TRUE(logs.contains(LogLevel::Error, "handler broke"));
}
