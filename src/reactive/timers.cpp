/*
 * Turns the frame dispatcher's runs into streams of integers. Subscribing calls the tick factory
 * given to tickSource, which notes the start frame or time where one is needed, and hands the
 * resulting tick to the dispatcher. Each subscriber gets a tick of its own, so two subscribers to
 * one stream have separate starts and counts. One-shot ticks return false after completing; the
 * repeating ones return true on every run.
 */
#include "reactive/timers.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "reactive/dispatcher.hpp"

namespace rx {
namespace {

// Slack for rounding in time differences: with 1 second due, an elapsed time of 1 - 1e-10 already
// counts.
constexpr double kTimeEpsilon = 1e-9;

double now(bool unscaled) { return unscaled ? engine::Time::unscaledTime() : engine::Time::time(); }

// A tick-driven source: `make` returns the tick for one observer.
template <class MakeTick>
Observable<int64_t> tickSource(Lane lane, MakeTick make) {
  return Observable<int64_t>([lane, make](Observer<int64_t> o) {
    return FrameDispatcher::instance().addTick(make(std::move(o)), lane);
  });
}

}  // namespace

Observable<int64_t> timerFrames(int frames) {
  return tickSource(Lane::Animate, [frames](Observer<int64_t> o) -> std::function<bool()> {
    int64_t due = FrameDispatcher::instance().frame() + std::max(frames, 0);
    return [o, due] {
      if (FrameDispatcher::instance().frame() < due) return true;
      detail::emit(o, int64_t{0});
      detail::complete(o);
      return false;
    };
  });
}

Observable<int64_t> timer(double seconds, bool unscaled) {
  return tickSource(Lane::Animate, [seconds, unscaled](Observer<int64_t> o) -> std::function<bool()> {
    double start = now(unscaled);
    return [o, start, seconds, unscaled] {
      if (now(unscaled) - start < seconds - kTimeEpsilon) return true;
      detail::emit(o, int64_t{0});
      detail::complete(o);
      return false;
    };
  });
}

Observable<int64_t> timer(double dueSeconds, double periodSeconds, bool unscaled) {
  return tickSource(Lane::Animate, [dueSeconds, periodSeconds, unscaled](Observer<int64_t> o) -> std::function<bool()> {
    double start = now(unscaled);
    int64_t count = 0;
    return [o, start, dueSeconds, periodSeconds, unscaled, count]() mutable {
      // With due 1, period 0.5 and 2.1 elapsed at the first check, the loop below emits 0, 1 and
      // 2, and the next value is due at 2.5.
      double elapsed = now(unscaled) - start;
      // Each tick is due at dueSeconds + count * period; a long frame may owe several.
      while (elapsed >= dueSeconds + count * periodSeconds - kTimeEpsilon) {
        detail::emit(o, count++);
        // Without a positive period the due time would never move past elapsed and the loop would
        // not end; this gives one value per run.
        if (periodSeconds <= 0) break;
      }
      return true;
    };
  });
}

Observable<int64_t> interval(double seconds, bool unscaled) { return timer(seconds, seconds, unscaled); }

Observable<int64_t> intervalFrames(int frames) {
  return tickSource(Lane::Animate, [frames](Observer<int64_t> o) -> std::function<bool()> {
    int64_t step = std::max(frames, 1);
    int64_t next = FrameDispatcher::instance().frame() + step;
    int64_t count = 0;
    return [o, next, step, count]() mutable {
      if (FrameDispatcher::instance().frame() < next) return true;
      // Counts on from the due frame, not the current one, so a late run doesn't shift later
      // values.
      next += step;
      detail::emit(o, count++);
      return true;
    };
  });
}

Observable<int64_t> everyUpdate() {
  return tickSource(Lane::Update, [](Observer<int64_t> o) -> std::function<bool()> {
    return [o] {
      detail::emit(o, FrameDispatcher::instance().frame());
      return true;
    };
  });
}

Observable<int64_t> everyFrame() {
  return tickSource(Lane::Animate, [](Observer<int64_t> o) -> std::function<bool()> {
    return [o] {
      detail::emit(o, FrameDispatcher::instance().frame());
      return true;
    };
  });
}

}  // namespace rx
