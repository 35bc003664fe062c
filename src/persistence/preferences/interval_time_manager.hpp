#pragma once
// A once-per-second countdown. Plain callbacks stand for the streams: OnElapsed fires when the time is
// up, OnRemainTimeUpdated with the time left (never negative). Update() is driven with unscaled frame
// time on the main thread.
#include <chrono>
#include <functional>
#include <map>

namespace orb_utils::timers {

class IIntervalTimeManager {
 public:
  using Duration = std::chrono::milliseconds;
  virtual ~IIntervalTimeManager() = default;
  // Subscriptions return an id for Unsubscribe.
  virtual int OnElapsed(std::function<void()> handler) = 0;
  virtual int OnRemainTimeUpdated(std::function<void(Duration)> handler) = 0;
  virtual void Unsubscribe(int id) = 0;
  // Replaces a running countdown.
  virtual void StartTimer(Duration interval) = 0;
};

class IntervalTimeManager final : public IIntervalTimeManager {
 public:
  int OnElapsed(std::function<void()> handler) override;
  int OnRemainTimeUpdated(std::function<void(Duration)> handler) override;
  void Unsubscribe(int id) override;
  void StartTimer(Duration interval) override;
  // Main thread, each frame: advances the periodic timer by unscaled time.
  void Update(std::chrono::duration<double> unscaledDelta);
  bool Running() const { return _running; }

 private:
  void Tick();

  const Duration _secondInterval{std::chrono::seconds(1)};
  Duration _remainTimeInterval{0};
  std::chrono::duration<double> _sinceTick{0};
  bool _running = false;
  int _nextId = 1;
  std::map<int, std::function<void()>> _elapsed;
  std::map<int, std::function<void(Duration)>> _remainTimeUpdated;
};

}  // namespace orb_utils::timers
