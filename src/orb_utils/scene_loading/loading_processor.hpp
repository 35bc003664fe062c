#pragma once
// Runs its processes in the order added, each when the one before completes. A process that fails
// (or throws from Do) ends the chain: the rest never run and the failure handler hears why.
#include <deque>
#include <memory>
#include <vector>

#include "orb_utils/scene_loading/process.hpp"

namespace orb_utils::scene_loading {

class LoadingProcessor : public ILoadingProcessor, public std::enable_shared_from_this<LoadingProcessor> {
 public:
  LoadingProcessor& AddProcess(std::shared_ptr<IProcess> process) override;
  void DoProcess() override;
  float Progress() const override;

  // Called once when the last process completes, or once with the failed step and the reason.
  void OnFinished(std::function<void()> handler) { _onFinished = std::move(handler); }
  void OnFailed(std::function<void(const IProcess& step, const std::string& reason)> handler) {
    _onFailed = std::move(handler);
  }
  bool Finished() const { return _finished; }
  bool FailedState() const { return _failed; }
  const IProcess* Current() const { return _current.get(); }

 private:
  void Complete(const IProcess* step);
  void Failed(const IProcess* step, const std::string& reason);

  std::deque<std::shared_ptr<IProcess>> _processes;
  std::vector<std::shared_ptr<IProgressable>> _progressables;
  std::shared_ptr<IProcess> _current;
  std::vector<std::shared_ptr<IProcess>> _done;  // kept alive: late callbacks must find them
  std::function<void()> _onFinished;
  std::function<void(const IProcess&, const std::string&)> _onFailed;
  bool _finished = false;
  bool _failed = false;
};

}  // namespace orb_utils::scene_loading
