#pragma once
// A once-per-second countdown on the reactive layer: Elapsed fires when the time is up,
// RemainTimeUpdated gives the time left (never negative). The ticks come from an unscaled
// one-second interval on the frame dispatcher (main thread).
#include <chrono>

#include "reactive/disposable.hpp"
#include "reactive/observable.hpp"
#include "reactive/subject.hpp"

namespace orb_utils::timers {

class IIntervalTimeManager {
 public:
  using Duration = std::chrono::milliseconds;
  virtual ~IIntervalTimeManager() = default;
  virtual rx::Observable<rx::Unit> Elapsed() const = 0;
  virtual rx::Observable<Duration> RemainTimeUpdated() const = 0;
  // Replaces a running countdown.
  virtual void StartTimer(Duration interval) = 0;
};

class IntervalTimeManager final : public IIntervalTimeManager {
 public:
  rx::Observable<rx::Unit> Elapsed() const override { return _elapsed.asObservable(); }
  rx::Observable<Duration> RemainTimeUpdated() const override { return _remainTimeUpdated.asObservable(); }
  void StartTimer(Duration interval) override;
  bool Running() const { return _running; }

 private:
  void Tick();

  rx::CompositeDisposable _disposables;  // the running countdown's ticks; disposed with the manager
  rx::Subject<rx::Unit> _elapsed;
  rx::Subject<Duration> _remainTimeUpdated;
  const Duration _secondInterval{std::chrono::seconds(1)};
  Duration _remainTimeInterval{0};
  bool _running = false;
};

}  // namespace orb_utils::timers
