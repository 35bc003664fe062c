/*
 * Runs each job on its own detached low-priority thread and hands the outcome back to the main
 * thread. Start keeps the job in _jobs, the thread runs it and sets done under the shared mutex,
 * and Poll later takes finished jobs out and completes them. Job and signal are shared with the
 * thread, so both stay valid if it outlives the executor.
 */
#include "persistence/executor/thread_executor_base.hpp"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/core/log.hpp"

namespace utils::separate_thread_executor::impl {

void SetLowestThreadPriority() {
  // On Linux the nice value is per thread; 19 is the weakest claim on the CPU within normal scheduling.
  auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  ::setpriority(PRIO_PROCESS, tid, 19);
}

ThreadExecutorBase::ThreadExecutorBase() : _signal(std::make_shared<Signal>()) {}

ThreadExecutorBase::~ThreadExecutorBase() { Dispose(); }

void ThreadExecutorBase::Start(std::shared_ptr<Job> job) {
  if (_disposed) {
    engine::log::warning("[DefaultSeparateThreadExecutor] Work handed over after shutdown was dropped");
    return;
  }
  // Registered before the thread starts, so a thread that can't be created is also reported by the
  // next Poll, through Complete.
  _jobs.push_back(job);
  try {
    std::thread([job, signal = _signal] {
      SetLowestThreadPriority();
      try {
        job->Run();
      } catch (const std::exception& e) {
        job->failed = true;
        job->error = e.what();
      } catch (...) {
        job->failed = true;
        job->error = "unknown failure";
      }
      {
        // The lock keeps a waiter from testing done just before it is set and then sleeping
        // through the notification. The release store comes after failed and error are written, so
        // whoever sees done sees them too.
        std::lock_guard lock(signal->mutex);
        job->done.store(true, std::memory_order_release);
      }
      signal->finished.notify_all();
    }).detach();
  } catch (const std::exception& e) {
    job->failed = true;
    job->error = std::string("can't start a thread: ") + e.what();
    job->done.store(true, std::memory_order_release);
  }
}

void ThreadExecutorBase::Poll() {
  if (_jobs.empty()) return;
  // Finished jobs are collected first because Complete may call Start, which appends to _jobs.
  std::vector<std::shared_ptr<Job>> finished;
  std::erase_if(_jobs, [&](const std::shared_ptr<Job>& job) {
    if (!job->done.load(std::memory_order_acquire)) return false;
    finished.push_back(job);
    return true;
  });
  // Completions may start new jobs; those wait for a later Poll.
  for (auto& job : finished) job->Complete(job->failed, job->error);
}

bool ThreadExecutorBase::WaitForAny(std::chrono::microseconds limit) {
  if (_jobs.empty()) return false;
  std::unique_lock lock(_signal->mutex);
  return _signal->finished.wait_for(lock, limit, [&] {
    return std::any_of(_jobs.begin(), _jobs.end(),
                       [](const auto& job) { return job->done.load(std::memory_order_acquire); });
  });
}

bool ThreadExecutorBase::WaitForThreads(std::chrono::milliseconds limit) {
  std::unique_lock lock(_signal->mutex);
  // With no jobs all_of is true at once, so nothing is waited for.
  return _signal->finished.wait_for(lock, limit, [&] {
    return std::all_of(_jobs.begin(), _jobs.end(),
                       [](const auto& job) { return job->done.load(std::memory_order_acquire); });
  });
}

void ThreadExecutorBase::Dispose(std::chrono::milliseconds limit) {
  if (_disposed) return;
  _disposed = true;
  if (!WaitForThreads(limit))
    engine::log::warning("[DefaultSeparateThreadExecutor] Background work still running at shutdown; leaving it");
  _jobs.clear();
}

}  // namespace utils::separate_thread_executor::impl
