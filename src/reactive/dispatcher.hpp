#pragma once
// The per-frame dispatcher behind timers, frame operators, routines and lifetime ties.
// It registers itself in the current engine's frame loop on first use (or through install()):
//  - Phase::Animate, order 400: timers, intervals, frame operators and routines;
//  - Phase::Update, order 1000 (after the behaviours' updates): every-update streams, the way
//    per-frame observers of behaviours expect to run in the update step;
//  - Phase::EndOfFrame, order 100000 (after deferred destroys) and Phase::Input, order -100000:
//    subscriptions tied to destroyed objects are disposed.
// When the engine shuts down everything pending is dropped; a new engine gets a fresh start.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "reactive/disposable.hpp"

namespace rx {

enum class Lane { Update, Animate };

class FrameDispatcher {
 public:
  static FrameDispatcher& instance();
  // Makes sure the dispatcher is registered in the current engine (call once at start-up).
  static void install();

  // Calls `tick` once per frame in the lane until it returns false or the handle is disposed.
  // Ticks added while a lane runs start in its next run.
  Disposable addTick(std::function<bool()> tick, Lane lane = Lane::Animate);
  // Disposes `target` when `lifetime` expires.
  void watch(std::weak_ptr<engine::LifeToken> lifetime, std::weak_ptr<detail::DisposableState> target);

  // The engine's frame number (or the manual counter when no engine runs).
  int64_t frame() const;
  size_t pendingTicks() const;

  // Runs a lane by hand (the frame loop does it; tests without an engine may too).
  void run(Lane lane);
  void sweepLifetimes();
  // Drops everything pending.
  void reset();

 private:
  FrameDispatcher() = default;
  struct Tick {
    std::shared_ptr<std::function<bool()>> fn;
    std::shared_ptr<detail::DisposableState> handle;
  };
  struct Watch {
    std::weak_ptr<engine::LifeToken> life;
    std::weak_ptr<detail::DisposableState> target;
    detail::DisposableState* raw;  // read only while `target` has not expired
  };
  void ensureRegistered();

  std::vector<Tick> ticks_[2];
  std::vector<Watch> watches_;
  uint64_t sweptAt_ = ~uint64_t{0};  // lifetimes ended when the last sweep began
  size_t keptAtSweep_ = 0;           // ties left by it
  const void* engine_ = nullptr;
  int shutdownHandler_ = 0;
};

}  // namespace rx
