#pragma once
// Executors that run one work item on a fresh background thread and then an action with its result on
// the main thread. Poll() must be called once per frame on the main thread (the frame loop's tickables);
// actions run inside it.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/core/log.hpp"
#include "persistence/executor/thread_executor_base.hpp"

namespace utils::separate_thread_executor {

// Stepped once per frame on the main thread.
class IPollable {
 public:
  virtual ~IPollable() = default;
  virtual void Poll() = 0;
};

template <class T>
struct ActionOf {
  using type = std::function<void(T)>;
};
template <>
struct ActionOf<void> {
  using type = std::function<void()>;
};

// ISeparateThreadExecutor<T>: work returning T; ISeparateThreadExecutor<> (void): work returning nothing.
template <class T = void>
class ISeparateThreadExecutor : public IPollable {
 public:
  using Work = std::function<T()>;
  using Action = typename ActionOf<T>::type;
  // Main thread; the message of what the work item raised.
  using Failure = std::function<void(const std::string& message)>;

  // Returns at once. The action (or the failure, when the work raised) runs on the main thread in a
  // later Poll(). Work items of several calls run in parallel.
  virtual void Execute(Work work, Action action, Failure failure = {}) = 0;
  // Work items started and not yet completed.
  virtual size_t Pending() const = 0;
  // Blocks until a started work item has finished (its action then runs in the next Poll) or the limit
  // passed; true when one has. Executors that can't tell just wait a short while.
  virtual bool WaitForAny(std::chrono::microseconds limit) {
    std::this_thread::sleep_for(std::min(limit, std::chrono::microseconds(100)));
    return false;
  }
};

namespace impl {

template <class T = void>
class DefaultSeparateThreadExecutor final : public ISeparateThreadExecutor<T>, private ThreadExecutorBase {
 public:
  using typename ISeparateThreadExecutor<T>::Work;
  using typename ISeparateThreadExecutor<T>::Action;
  using typename ISeparateThreadExecutor<T>::Failure;

  void Execute(Work work, Action action, Failure failure = {}) override {
    auto job = std::make_shared<Worker>();
    job->work = std::move(work);
    job->action = std::move(action);
    job->failure = std::move(failure);
    Start(std::move(job));
  }
  void Poll() override { ThreadExecutorBase::Poll(); }
  size_t Pending() const override { return ThreadExecutorBase::Pending(); }
  bool WaitForAny(std::chrono::microseconds limit) override { return ThreadExecutorBase::WaitForAny(limit); }
  bool WaitForThreads(std::chrono::milliseconds limit) { return ThreadExecutorBase::WaitForThreads(limit); }
  // Waits (with a limit) for the running work items; their actions are dropped.
  void Dispose(std::chrono::milliseconds limit = DEFAULT_SHUTDOWN_WAIT) { ThreadExecutorBase::Dispose(limit); }

 private:
  struct Empty {};
  struct Worker final : Job {
    Work work;
    Action action;
    Failure failure;
    std::conditional_t<std::is_void_v<T>, Empty, T> result{};

    void Run() override {
      // What the work item holds is let go here, before the main thread learns the job is done, so
      // a record shared with it is the caller's alone again by then.
      struct Release {
        Work& work;
        ~Release() { work = nullptr; }
      } release{work};
      if constexpr (std::is_void_v<T>)
        work();
      else
        result = work();
    }
    void Complete(bool failed, const std::string& error) override {
      if (failed) {
        if (failure)
          failure(error);
        else
          engine::log::error("[DefaultSeparateThreadExecutor] Background work failed: " + error);
        return;
      }
      if (!action) return;
      if constexpr (std::is_void_v<T>)
        action();
      else
        action(std::move(result));
    }
  };
};

}  // namespace impl
}  // namespace utils::separate_thread_executor
