#include "persistence/preferences/interval_time_manager.hpp"

#include <algorithm>

#include "reactive/timers.hpp"

namespace orb_utils::timers {

void IntervalTimeManager::StartTimer(Duration interval) {
  _disposables.clear();
  _running = false;
  _remainTimeInterval = std::max(interval, Duration{0});
  _remainTimeUpdated.onNext(_remainTimeInterval);
  // A subscriber may have started another countdown meanwhile; that one stands.
  if (_running) return;
  _running = true;
  const double period = std::chrono::duration<double>(_secondInterval).count();
  rx::interval(period, /*unscaled=*/true).subscribe([this] { Tick(); }).addTo(_disposables);
}

void IntervalTimeManager::Tick() {
  if (!_running) return;
  if (_remainTimeInterval <= Duration{0}) {
    _running = false;
    _disposables.clear();
    _elapsed.onNext(rx::Unit{});
    return;
  }
  // A part second left counts down to zero, never below it.
  _remainTimeInterval = std::max(_remainTimeInterval - _secondInterval, Duration{0});
  _remainTimeUpdated.onNext(_remainTimeInterval);
}

}  // namespace orb_utils::timers
