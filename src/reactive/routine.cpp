/*
 * Runs coroutines on the frame dispatcher. A wait function builds a condition, and startRoutine
 * runs the body at once up to its first wait, then tests the pending condition once per run of the
 * Animate lane and resumes the body when it holds. Stopping a routine sets a flag and ends its
 * tick.
 */
#include "reactive/routine.hpp"

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "reactive/dispatcher.hpp"

namespace rx {

// Rethrows to sort the exception by type for the log. The failed flag makes startRoutine skip the
// completion callback.
void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    engine::log::error(std::string("[rx] A routine threw: ") + e.what());
  } catch (...) {
    engine::log::error("[rx] A routine threw an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (h_) h_.destroy();
    h_ = std::exchange(other.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

detail::WaitAwaiter nextFrame() { return waitFrames(1); }

detail::WaitAwaiter waitFrames(int frames) {
  if (frames <= 0) return {nullptr, true};
  // Called in frame 10, waitFrames(3) is due in frame 13.
  int64_t due = FrameDispatcher::instance().frame() + frames;
  return {[due] { return FrameDispatcher::instance().frame() >= due; }, false};
}

detail::WaitAwaiter waitSeconds(double seconds, bool unscaled) {
  auto now = [unscaled] { return unscaled ? engine::Time::unscaledTime() : engine::Time::time(); };
  double due = now() + seconds;
  // The tolerance absorbs rounding: ten steps of 0.1 add up to just under 1.0, which would
  // otherwise cost a one-second wait another frame.
  return {[due, now] { return now() >= due - 1e-9; }, false};
}

detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
  // The condition is first called in the next frame, even if it would hold already.
  int64_t from = FrameDispatcher::instance().frame() + 1;
  return {[from, c = std::move(condition)] { return FrameDispatcher::instance().frame() >= from && c(); }, false};
}

detail::WaitAwaiter waitWhile(std::function<bool()> condition) {
  return waitUntil([c = std::move(condition)] { return !c(); });
}

namespace {
struct RoutineState {
  Routine::Handle h;
  bool running = false;
  bool stopped = false;
  std::function<void()> onFinished;
  // The frame goes with the last holder of this state, not on stopping, since a body may stop its
  // own routine while it is running.
  ~RoutineState() {
    if (h) h.destroy();
  }
  // Resumes until the next real wait; true when the body has returned.
  bool step() {
    running = true;
    h.resume();
    running = false;
    return h.done();
  }
};
}  // namespace

Disposable startRoutine(Routine routine, std::function<void()> onFinished) {
  auto st = std::make_shared<RoutineState>();
  st->h = routine.release();
  st->onFinished = std::move(onFinished);
  if (!st->h) return Disposable();
  auto finish = [st] {
    st->stopped = true;
    if (st->onFinished && !st->h.promise().failed) {
      auto f = std::move(st->onFinished);
      try {
        f();
      } catch (const std::exception& e) {
        engine::log::error(std::string("[rx] A routine's completion threw: ") + e.what());
      }
    }
  };
  // A body that never waits finishes here, so onFinished runs before the caller receives the
  // (empty) handle.
  if (st->step()) {
    finish();
    return Disposable();
  }
  auto tick = FrameDispatcher::instance().addTick(
      [st, finish] {
        if (st->stopped) return false;
        auto& ready = st->h.promise().ready;
        if (ready && !ready()) return true;
        // Cleared before resuming, so a condition already met is not tested again for the next
        // wait.
        ready = nullptr;
        if (st->step()) {
          finish();
          return false;
        }
        return !st->stopped;
      },
      Lane::Animate);
  return Disposable::create([st, tick] {
    st->stopped = true;
    tick.dispose();
  });
}

// Unlike the coroutine overload, the first step waits for the lane to run. A step that throws ends
// the routine without calling onFinished.
Disposable startRoutine(std::function<bool()> step, std::function<void()> onFinished) {
  return FrameDispatcher::instance().addTick(
      [step = std::move(step), done = std::move(onFinished)]() mutable {
        if (step()) return true;
        if (done) done();
        return false;
      },
      Lane::Animate);
}

// Each subscription starts its own routine. One that fails neither emits nor completes.
Observable<Unit> fromRoutine(std::function<Routine()> factory) {
  return Observable<Unit>([factory](Observer<Unit> o) {
    return startRoutine(factory(), [o] {
      detail::emit(o, Unit{});
      detail::complete(o);
    });
  });
}

}  // namespace rx
