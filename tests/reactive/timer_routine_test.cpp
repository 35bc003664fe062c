/*
 * Advances the engine a set number of frames and checks on which frame timers, intervals,
 * throttles and coroutine routines act. Work started between frames counts from the last finished
 * frame, so a one-frame wait ends in the next frame. Waits in seconds are expected at sixty frames
 * to the second, so 0.5 s is 30 frames at normal time scale. Where work is disposed or dropped,
 * several tests also require that the dispatcher has no pending ticks left.
 */
#include <vector>

#include "engine/core/time.hpp"
#include "reactive/rx.hpp"
#include "rx_fixture.hpp"

namespace {

class Timers : public RxTest {
 protected:
  // Frame numbers at which the stream emitted, over `n` frames.
  template <class O>
  std::vector<int64_t> firedAt(const O& o, int n, bool* completed = nullptr) {
    std::vector<int64_t> at;
    // The handler writes to the local vector by reference, so the subscription has to be disposed
    // before the function returns. The completed pointer is captured by value and may be null.
    auto d = o.subscribe([&](int64_t) { at.push_back(frame()); }, [completed] {
      if (completed) *completed = true;
    });
    frames(n);
    d.dispose();
    return at;
  }
};

TEST_F(Timers, FrameTimersFireNFramesAfterSubscription) {
  struct Case {
    int frames;
    int64_t expected;
  };
  // A delay of 0 does not fire inside subscribe but on the next frame, the same as a delay of 1.
  // The window of 20 frames goes past the longest delay, so the size check also shows that nothing
  // fires twice.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{15, 15}}) {
    frames(3);  // subscribe between frames, after frame f0
    int64_t f0 = frame();
    bool done = false;
    auto at = firedAt(rx::timerFrames(c.frames), 20, &done);
    ASSERT_EQ(at.size(), 1u) << c.frames;
    EXPECT_EQ(at[0] - f0, c.expected) << c.frames;
    EXPECT_TRUE(done);
  }
}

TEST_F(Timers, FrameTimerStartedInsideAFrameCountsFromThatFrame) {
  std::vector<int64_t> at;
  int64_t startFrame = -1;
  rx::Disposable inner;
  // Here the timer is subscribed while a frame is running. That frame is the base and not the
  // first one counted: started in frame 1, it fires in frame 16, within the 20 frames run.
  rx::everyUpdate().first().subscribe([&](int64_t f) {
    startFrame = f;
    inner = rx::timerFrames(15).subscribe([&] { at.push_back(frame()); });
  });
  frames(20);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], startFrame + 15);
}

TEST_F(Timers, SecondTimersScaledAndUnscaled) {
  // At scale 0.5, half a second of game time takes a full second of frames, hence 60. The unscaled
  // timer ignores the scale and needs 30. The scale is global state, so it goes back to 1 before
  // the last measurement.
  engine::Time::setTimeScale(0.5f);
  auto scaled = firedAt(rx::timer(0.5), 70);
  ASSERT_EQ(scaled.size(), 1u);
  EXPECT_EQ(scaled[0], 60);  // 0.5 s of game time at half speed
  int64_t f0 = frame();
  auto unscaled = firedAt(rx::timer(0.5, true), 40);
  ASSERT_EQ(unscaled.size(), 1u);
  EXPECT_EQ(unscaled[0] - f0, 30);
  engine::Time::setTimeScale(1.f);
  // Exactly 0.7 s: 42 frames, decided on the double-precision clock.
  f0 = frame();
  auto exact = firedAt(rx::timer(0.7), 50);
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0] - f0, 42);
}

TEST_F(Timers, IntervalsAndEveryUpdate) {
  std::vector<int64_t> ticks;
  std::vector<int64_t> frameOfTick;
  auto d = rx::interval(1.0).subscribe([&](int64_t i) {
    ticks.push_back(i);
    frameOfTick.push_back(frame());
  });
  frames(181);
  d.dispose();
  EXPECT_EQ(ticks, (std::vector<int64_t>{0, 1, 2}));
  // The first tick comes after a whole period, not on subscription, while the tick index starts at
  // 0.
  EXPECT_EQ(frameOfTick, (std::vector<int64_t>{60, 120, 180}));

  int64_t f0 = frame();
  auto every = firedAt(rx::everyUpdate(), 3);
  EXPECT_EQ(every, (std::vector<int64_t>{f0 + 1, f0 + 2, f0 + 3}));
  auto byFrames = firedAt(rx::intervalFrames(2), 5);
  // The three frames above have already moved the clock to f0 + 3, so a period of 2 fires at f0 +
  // 5 and f0 + 7. The next would be f0 + 9, one frame past the window.
  EXPECT_EQ(byFrames, (std::vector<int64_t>{f0 + 5, f0 + 7}));
}

TEST_F(Timers, ThrottleFramesPassesTheNewestAfterQuiet) {
  rx::Subject<int> s;
  std::vector<std::pair<int, int64_t>> got;
  s.asObservable().throttleFrames(2).subscribe([&](int v) { got.emplace_back(v, frame()); });
  int64_t f0 = frame();
  s.onNext(1);
  frames(1);
  s.onNext(2);  // restarts the quiet period
  frames(3);
  // The value 1 is dropped because 2 arrives one frame later, before the quiet period is over. Two
  // quiet frames counted from f0 + 1 end at f0 + 3.
  EXPECT_EQ(got, (std::vector<std::pair<int, int64_t>>{{2, f0 + 3}}));

  std::vector<int> first;
  // The opposite rule: 10 passes at once and closes the stream for two frames, so 11 is lost and
  // 12 is the next to pass.
  s.asObservable().throttleFirstFrames(2).subscribe([&](int v) { first.push_back(v); });
  s.onNext(10);
  s.onNext(11);
  frames(2);
  s.onNext(12);
  EXPECT_EQ(first, (std::vector<int>{10, 12}));
}

// A handler that ends its own subscription (a one-shot delay, a process that completes) hears no more.
TEST_F(Timers, HandlerDisposingItsOwnSubscriptionHearsNoMore) {
  struct Case {
    const char* name;
    rx::Observable<int64_t> source;
  };
  const Case cases[] = {
      {"interval frames", rx::intervalFrames(1)},
      {"interval seconds", rx::interval(1.0 / 60.0)},
      {"every update", rx::everyUpdate()},
      {"every frame", rx::everyFrame()},
      {"periodic timer", rx::timer(0.0, 1.0 / 60.0)},
  };
  for (const Case& c : cases) {
    int heard = 0;
    // The handler disposes d through a reference, so d must be assigned before the first emission.
    // That holds because these sources first emit in a later frame, not inside subscribe.
    rx::Disposable d;
    d = c.source.subscribe([&] {
      ++heard;
      d.dispose();
    });
    frames(5);
    EXPECT_EQ(heard, 1) << c.name;
    EXPECT_TRUE(d.isDisposed()) << c.name;
    EXPECT_EQ(rx::FrameDispatcher::instance().pendingTicks(), 0u) << c.name;
  }
}

TEST_F(Timers, DisposedTimerNeverFires) {
  bool fired = false;
  auto d = rx::timer(0.1).subscribe([&] { fired = true; });
  frames(2);
  d.dispose();
  // The timer was due 6 frames after it was subscribed; 2 ran before the dispose, and these 10 go
  // well past that point.
  frames(10);
  EXPECT_FALSE(fired);
  EXPECT_EQ(rx::FrameDispatcher::instance().pendingTicks(), 0u);
}

// The coroutine keeps its parameters as references across every suspension, so log and flag must
// outlive the routine.
rx::Routine waits(std::vector<std::pair<const char*, int64_t>>& log, bool& flag) {
  log.emplace_back("start", engine::Time::frameCount());
  co_await rx::nextFrame();
  log.emplace_back("next", engine::Time::frameCount());
  co_await rx::waitFrames(3);
  log.emplace_back("frames", engine::Time::frameCount());
  co_await rx::waitSeconds(0.5);
  log.emplace_back("seconds", engine::Time::frameCount());
  co_await rx::waitUntil([&] { return flag; });
  log.emplace_back("until", engine::Time::frameCount());
}

class Routines : public RxTest {};

TEST_F(Routines, ResumeOnTheFramesTheyWaitFor) {
  std::vector<std::pair<const char*, int64_t>> log;
  bool flag = false;
  bool finished = false;
  frames(2);
  rx::startRoutine(waits(log, flag), [&] { finished = true; });
  ASSERT_EQ(log.size(), 1u);  // runs to its first wait at once
  frames(40);
  EXPECT_FALSE(finished);
  flag = true;
  frames(1);
  using E = std::vector<std::pair<const char*, int64_t>>;
  // Started after frame 2, it resumes at 3, then three frames later at 6, then 30 frames later at
  // 36. The flag is set after frame 42, so waitUntil sees it in frame 43.
  EXPECT_EQ(log, (E{{"start", 2}, {"next", 3}, {"frames", 6}, {"seconds", 36}, {"until", 43}}));
  EXPECT_TRUE(finished);
}

rx::Routine countForever(int& n) {
  for (;;) {
    ++n;
    co_await rx::nextFrame();
  }
}

rx::Routine failing() {
  co_await rx::nextFrame();
  throw std::runtime_error("routine broke");
}

TEST_F(Routines, DisposeStopsAndFailuresAreLogged) {
  int n = 0;
  auto d = rx::startRoutine(countForever(n));
  frames(3);
  // One count at the start, before the first wait, and one for each of the three frames.
  EXPECT_EQ(n, 4);
  d.dispose();
  frames(3);
  EXPECT_EQ(n, 4);

  engine::LogCapture logs;
  bool finished = false;
  rx::startRoutine(failing(), [&] { finished = true; });
  frames(2);
  EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "routine broke"));
  // A routine that ends by an exception is logged but does not run its finish callback.
  EXPECT_FALSE(finished);
}

TEST_F(Routines, StepRoutinesAndRoutineStreams) {
  int steps = 0;
  bool done = false;
  // The step function is called again while it returns true: calls 1 and 2 go on, call 3 returns
  // false and ends the routine.
  rx::startRoutine([&] { return ++steps < 3; }, [&] { done = true; });
  frames(5);
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(done);

  int64_t f0 = frame();
  std::vector<int64_t> at;
  rx::fromRoutine([]() -> rx::Routine { co_await rx::waitFrames(4); }).subscribe([&] { at.push_back(frame()); });
  frames(6);
  EXPECT_EQ(at, std::vector<int64_t>{f0 + 4});
}

TEST_F(Routines, EngineShutdownDropsPendingWork) {
  int n = 0;
  rx::startRoutine(countForever(n));
  // The old engine must be gone before the new one is built. The count stays at 1, from the
  // immediate start, because the routine does not carry over into the new engine's frames.
  engine_.reset();
  engine::EngineConfig cfg;
  engine_ = std::make_unique<engine::Engine>(cfg);
  rx::FrameDispatcher::install();
  frames(3);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(rx::FrameDispatcher::instance().pendingTicks(), 0u);
}

}  // namespace
