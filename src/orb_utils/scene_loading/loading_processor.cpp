/*
 * Runs queued loading steps one after another, each started by the completion of the one before.
 * The first failure clears the queue and ends the run, and each outcome goes to its own handler.
 * The processor must be owned by a shared_ptr, because step callbacks reach it through
 * weak_from_this().
 */
#include "orb_utils/scene_loading/loading_processor.hpp"

#include <exception>

#include "engine/core/log.hpp"

namespace orb_utils::scene_loading {

LoadingProcessor& LoadingProcessor::AddProcess(std::shared_ptr<IProcess> process) {
  if (!process) throw std::invalid_argument("[LoadingProcessor] Can't add an empty process");
  // Only steps that report progress enter this list, and they stay in it when done, so Progress()
  // keeps counting them.
  if (auto p = std::dynamic_pointer_cast<IProgressable>(process)) _progressables.push_back(std::move(p));
  _processes.push_back(std::move(process));
  return *this;
}

void LoadingProcessor::DoProcess() {
  if (_failed || _processes.empty()) return;
  _current = _processes.front();
  _processes.pop_front();
  // Keeps the step alive after _current moves on, since its callbacks may still be running and
  // Failed() uses the raw pointer.
  _done.push_back(_current);
  const IProcess* step = _current.get();
  std::weak_ptr<LoadingProcessor> self = weak_from_this();
  // Shared by both callbacks and the catch block, so whichever reports first settles the step.
  auto once = std::make_shared<bool>(false);
  // A completion or failure counts once, and only while this processor lives.
  _current->SetFailure([self, step, once](const std::string& reason) {
    if (*once) return;
    *once = true;
    if (auto p = self.lock()) p->Failed(step, reason);
  });
  try {
    _current->Do([self, step, once] {
      if (*once) return;
      *once = true;
      if (auto p = self.lock()) p->Complete(step);
    });
  } catch (const std::exception& e) {
    if (!*once) {
      *once = true;
      Failed(step, e.what());
    }
  }
}

void LoadingProcessor::Complete(const IProcess*) {
  if (_failed) return;
  if (!_processes.empty()) {
    // A step that completes inside Do() starts the next one from within that call, so such steps
    // nest on the stack.
    DoProcess();
    return;
  }
  _current.reset();
  _finished = true;
  if (auto h = std::move(_onFinished)) h();
}

void LoadingProcessor::Failed(const IProcess* step, const std::string& reason) {
  if (_failed || _finished) return;
  _failed = true;
  _processes.clear();
  if (auto h = std::move(_onFailed))
    h(*step, reason);
  else
    engine::log::error("[LoadingProcessor] " + step->Describe() + " failed: " + reason);
}

// A plain average over the reporting steps: 1.0 and 0.5 give 0.75. With none the result stays 0,
// even at the end.
float LoadingProcessor::Progress() const {
  if (_progressables.empty()) return 0.f;
  float sum = 0.f;
  for (const auto& p : _progressables) sum += p->Progress();
  return sum / static_cast<float>(_progressables.size());
}

}  // namespace orb_utils::scene_loading
