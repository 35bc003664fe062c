#pragma once
// An operation spread over frames on the main thread (scene load/unload, asset release).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Called once, at the end of the frame in which the operation completes (also when it failed).
  // Added after completion, it runs at once.
  void onCompleted(std::function<void(AsyncOperation&)> callback);

  // For the owner of the work.
  void setProgress(float p) { progress_ = p; }
  void complete();
  void fail(std::string error);
  void reportCompletion();  // runs the callbacks once
  bool completionReported() const { return reported_; }

 private:
  float progress_ = 0;
  bool done_ = false;
  bool reported_ = false;
  std::string error_;
  std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
