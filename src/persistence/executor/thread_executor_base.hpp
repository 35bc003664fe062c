#pragma once
// Runs jobs on fresh background threads at the lowest scheduling priority and completes them on the
// main thread in Poll(). A job owns everything its thread touches, so a thread that outlives its
// executor (see Dispose) runs against nothing that has been destroyed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace utils::separate_thread_executor::impl {

class ThreadExecutorBase {
 public:
  struct Job {
    virtual ~Job() = default;
    // Worker thread. May throw; the message is handed to Complete's failure path.
    virtual void Run() = 0;
    // Main thread, after the thread finished.
    virtual void Complete(bool failed, const std::string& error) = 0;

    // Written by the worker after the result (release), read by the main thread (acquire).
    std::atomic<bool> done{false};
    bool failed = false;
    std::string error;
  };

  static constexpr std::chrono::milliseconds DEFAULT_SHUTDOWN_WAIT{3000};

  ThreadExecutorBase();
  ~ThreadExecutorBase();
  ThreadExecutorBase(const ThreadExecutorBase&) = delete;
  ThreadExecutorBase& operator=(const ThreadExecutorBase&) = delete;

  // Main thread, once per frame: completes every finished job, in the order the jobs were started.
  void Poll();
  // Jobs started and not yet completed by Poll.
  size_t Pending() const { return _jobs.size(); }
  // Waits until some started job's thread has finished, or the limit passed; completes nothing.
  bool WaitForAny(std::chrono::microseconds limit);
  // Waits until every started job's thread has finished, or the limit passed; completes nothing.
  bool WaitForThreads(std::chrono::milliseconds limit);
  // End of the owning context: waits (with a limit) for running threads, then drops jobs that were
  // not completed; their main-thread actions never run. Later Execute calls are refused.
  void Dispose(std::chrono::milliseconds limit = DEFAULT_SHUTDOWN_WAIT);
  bool Disposed() const { return _disposed; }

 protected:
  void Start(std::shared_ptr<Job> job);

 private:
  struct Signal {
    std::mutex mutex;
    std::condition_variable finished;
  };
  std::vector<std::shared_ptr<Job>> _jobs;
  std::shared_ptr<Signal> _signal;
  bool _disposed = false;
};

// Lowers the calling thread to the least scheduling priority the system grants.
void SetLowestThreadPriority();

}  // namespace utils::separate_thread_executor::impl
