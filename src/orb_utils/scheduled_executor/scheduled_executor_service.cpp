/*
 * Pending timers live in a map under increasing ids, and each callback finds its own entry by id.
 * An entry removed by firing or by Dispose makes its callback a no-op.
 */
#include "orb_utils/scheduled_executor/scheduled_executor_service.hpp"

#include <cmath>
#include <limits>

#include "reactive/timers.hpp"

namespace orb_utils::scheduled_executor_service::impl {

namespace {
double DelayMillis(float delay) {
  if (!(delay > 0)) return 0;  // NaN and negatives
  // A delay of 1.2346 becomes 1235 ms, then 1.235 s; an infinite one saturates.
  double ms = std::round(static_cast<double>(delay) * 1000.0);
  return std::isfinite(ms) ? ms : std::numeric_limits<double>::max();
}
}  // namespace

double ScheduledExecutorService::DelaySeconds(float delay) {
  double ms = DelayMillis(delay);
  return ms == std::numeric_limits<double>::max() ? ms : ms / 1000.0;
}

void ScheduledExecutorService::Schedule(std::function<void()> action, float delay) {
  std::uint64_t id = _next++;
  // Subscribe first, then file the handle: the timer never fires inside subscribe.
  auto handle = rx::timer(DelaySeconds(delay), /*unscaled=*/true).subscribe([this, id, action = std::move(action)](int64_t) {
    auto it = _disposables.find(id);
    if (it == _disposables.end()) return;
    // The entry leaves the map before the action runs, so the action can schedule or dispose
    // freely.
    auto keep = std::move(it->second);
    _disposables.erase(it);
    if (action) action();
  });
  _disposables.emplace(id, handle);
}

void ScheduledExecutorService::Dispose() {
  // Emptied first, so nothing triggered by a dispose finds old entries.
  auto pending = std::move(_disposables);
  _disposables.clear();
  for (auto& [id, d] : pending) d.dispose();
}

}  // namespace orb_utils::scheduled_executor_service::impl
