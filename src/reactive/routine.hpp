#pragma once
// Per-frame routines on the main thread. A routine is a coroutine returning rx::Routine that
// waits with co_await:
//
//   rx::Routine fade(Image& img) {
//     while (img.alpha > 0) { img.alpha -= 0.1f; co_await rx::nextFrame(); }
//   }
//   rx::startRoutine(fade(img)).addTo(owner);
//
// startRoutine runs the body up to its first wait at once; waits are checked by the frame
// dispatcher (Phase::Animate, order 400). A routine that throws is logged and ends.
// For plain callables there is startRoutine(step): step() runs once per frame until it
// returns false.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "reactive/disposable.hpp"
#include "reactive/observable.hpp"

namespace rx {

class Routine {
 public:
  struct promise_type {
    std::function<bool()> ready;  // the current wait; empty: resume at the next check
    bool failed = false;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  std::function<bool()> ready;  // empty: resume in the next frame's dispatcher run
  bool immediate = false;
  bool await_ready() const noexcept { return immediate; }
  void await_suspend(Routine::Handle h) { h.promise().ready = std::move(ready); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame.
detail::WaitAwaiter nextFrame();
// Resumes `frames` frames later (0: goes on at once).
detail::WaitAwaiter waitFrames(int frames);
// Resumes once `seconds` of game (or unscaled) time have passed.
detail::WaitAwaiter waitSeconds(double seconds, bool unscaled = false);
// Resumes in the first frame check at which `condition` holds (checked from the next frame on).
detail::WaitAwaiter waitUntil(std::function<bool()> condition);
detail::WaitAwaiter waitWhile(std::function<bool()> condition);

// Starts the routine; `onFinished` runs on the main thread when the body returns (not when
// disposed or failed). Disposing stops it at its current wait.
Disposable startRoutine(Routine routine, std::function<void()> onFinished = {});
Disposable startRoutine(std::function<bool()> step, std::function<void()> onFinished = {});

// A stream that runs a fresh routine per subscriber and emits Unit when it finishes.
Observable<Unit> fromRoutine(std::function<Routine()> factory);

}  // namespace rx
