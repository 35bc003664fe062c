/*
 * Separates finishing from reporting: complete() and fail() only set the state, and a later
 * reportCompletion() runs the queued callbacks.
 */
#include "engine/core/async_operation.hpp"

#include "engine/core/log.hpp"

namespace engine {

void AsyncOperation::onCompleted(std::function<void(AsyncOperation&)> callback) {
  if (reported_) {
    callback(*this);
    return;
  }
  callbacks_.push_back(std::move(callback));
}

void AsyncOperation::complete() {
  progress_ = 1.f;
  done_ = true;
}

void AsyncOperation::fail(std::string error) {
  error_ = std::move(error);
  done_ = true;
}

void AsyncOperation::reportCompletion() {
  if (reported_ || !done_) return;
  // Set before the callbacks run, so one that calls onCompleted() again gets its new callback run
  // at once instead of queued.
  reported_ = true;
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& cb : callbacks) {
    try {
      cb(*this);
    } catch (const std::exception& e) {
      log::error(std::string("[AsyncOperation] Exception in a completion callback: ") + e.what());
    } catch (...) {
      log::error("[AsyncOperation] Unknown exception in a completion callback");
    }
  }
}

}  // namespace engine
