#include "persistence/preferences/interval_time_manager.hpp"

#include <algorithm>
#include <vector>

namespace orb_utils::timers {

int IntervalTimeManager::OnElapsed(std::function<void()> handler) {
  _elapsed[_nextId] = std::move(handler);
  return _nextId++;
}

int IntervalTimeManager::OnRemainTimeUpdated(std::function<void(Duration)> handler) {
  _remainTimeUpdated[_nextId] = std::move(handler);
  return _nextId++;
}

void IntervalTimeManager::Unsubscribe(int id) {
  _elapsed.erase(id);
  _remainTimeUpdated.erase(id);
}

void IntervalTimeManager::StartTimer(Duration interval) {
  _running = false;
  _remainTimeInterval = std::max(interval, Duration{0});
  _sinceTick = {};
  // Handlers may start a new countdown; copies keep the walk safe.
  auto handlers = _remainTimeUpdated;
  for (auto& [id, handler] : handlers) handler(_remainTimeInterval);
  _running = true;
}

void IntervalTimeManager::Update(std::chrono::duration<double> unscaledDelta) {
  if (!_running || unscaledDelta.count() <= 0) return;
  _sinceTick += unscaledDelta;
  while (_running && _sinceTick >= _secondInterval) {
    _sinceTick -= _secondInterval;
    Tick();
  }
}

void IntervalTimeManager::Tick() {
  if (_remainTimeInterval <= Duration{0}) {
    _running = false;
    auto handlers = _elapsed;
    for (auto& [id, handler] : handlers) handler();
    return;
  }
  // A part second left counts down to zero, never below it.
  _remainTimeInterval = std::max(_remainTimeInterval - _secondInterval, Duration{0});
  auto handlers = _remainTimeUpdated;
  for (auto& [id, handler] : handlers) handler(_remainTimeInterval);
}

}  // namespace orb_utils::timers
