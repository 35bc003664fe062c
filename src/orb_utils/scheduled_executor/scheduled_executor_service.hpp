#pragma once
// Runs an action once after a delay in seconds of unscaled time (game delays are tweens), on the
// reactive layer's one-shot timer. A NaN or negative delay counts as 0 (the next timer run, never
// inside Schedule); a fired timer leaves the pending set; Dispose cancels what is pending.
#include <cstdint>
#include <functional>
#include <map>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "reactive/disposable.hpp"

namespace orb_utils::scheduled_executor_service {

class IScheduledExecutorService {
 public:
  virtual ~IScheduledExecutorService() = default;
  virtual void Schedule(std::function<void()> action, float delay) = 0;
};

namespace impl {

class ScheduledExecutorService final : public IScheduledExecutorService, public di::IDisposable {
 public:
  using Interfaces = di::Interfaces<IScheduledExecutorService, di::IDisposable>;
  ~ScheduledExecutorService() override { Dispose(); }

  void Schedule(std::function<void()> action, float delay) override;
  void Dispose();
  void dispose() override { Dispose(); }
  size_t PendingCount() const { return _disposables.size(); }

  // The delay as the timer gets it: milliseconds resolution, NaN and negatives as 0, saturated.
  static double DelaySeconds(float delay);

 private:
  std::map<std::uint64_t, rx::Disposable> _disposables;
  std::uint64_t _next = 1;
};

// Runs the action at once, inside Schedule, whatever the delay.
class ScheduledExecutorServiceEmpty final : public IScheduledExecutorService {
 public:
  using Interfaces = di::Interfaces<IScheduledExecutorService>;
  void Schedule(std::function<void()> action, float) override {
    if (action) action();
  }
};

}  // namespace impl
}  // namespace orb_utils::scheduled_executor_service
