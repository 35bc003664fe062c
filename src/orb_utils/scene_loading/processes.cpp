/*
 * Each step starts its work in Do, holds or captures the completion, and calls it from an engine
 * or reactive callback, except scene activation, which finishes inside Do. Failure goes through
 * Fail instead, and the two paths exclude each other. Callbacks hold a raw `this`, so every
 * asynchronous step needs a guard for being destroyed early: scene operations test a life token,
 * while the others cancel their subscription in the destructor.
 */
#include "orb_utils/scene_loading/processes.hpp"

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "reactive/timers.hpp"

namespace orb_utils::scene_loading {

LoadingProcess::LoadingProcess(std::string sceneName, engine::LoadSceneMode mode)
    : _sceneName(std::move(sceneName)), _mode(mode) {}

void LoadingProcess::Do(Completion complete) {
  _complete = std::move(complete);
  _operation = engine::scenes().loadSceneAsync(_sceneName, _mode);
  _operation->onCompleted([this, life = Life()](engine::AsyncOperation& op) {
    // The token is captured by value, so this test works after the process is gone, before any
    // member is touched.
    if (life.expired()) return;
    if (op.failed()) {
      Fail(op.error());
      return;
    }
    // Moved to a local first, so the running completion doesn't live in a member of a process it
    // may release.
    if (auto c = std::move(_complete)) c();
  });
}

float LoadingProcess::Progress() const { return _operation ? _operation->progress() : 0.f; }

UnloadProcess::UnloadProcess(std::string sceneName) : _sceneName(std::move(sceneName)) {}

void UnloadProcess::Do(Completion complete) {
  _complete = std::move(complete);
  engine::scenes().unloadSceneAsync(_sceneName)->onCompleted([this, life = Life()](engine::AsyncOperation& op) {
    if (life.expired()) return;
    if (op.failed()) {
      Fail(op.error());
      return;
    }
    // Starts only once the scene is unloaded, so its assets can count as unused. The result isn't
    // checked: the step completes either way.
    engine::assets().unloadUnusedAssets()->onCompleted([this, life](engine::AsyncOperation&) {
      if (life.expired()) return;
      if (auto c = std::move(_complete)) c();
    });
  });
}

void SetActiveSceneProcess::Do(Completion complete) {
  engine::Scene* scene = engine::scenes().getSceneByName(_name);
  // A missing scene and a refused activation give the same failure text.
  if (!scene || !engine::scenes().setActiveScene(*scene)) {
    Fail("no loaded scene named \"" + _name + "\"");
    return;
  }
  complete();
}

WaitFramesProcessor::~WaitFramesProcessor() {
  // The loop entry captured `this`, so it must go first; at shutdown the engine may already be
  // gone.
  if (_loopEntry && engine::Engine::exists()) engine::Engine::current().loop().remove(_loopEntry);
}

void WaitFramesProcessor::Do(Completion complete) {
  // Called in frame 10 with 3 frames, due is 13, and runs before that return early. Negative
  // counts act as 0.
  const int64_t due = engine::Time::frameCount() + std::max<int32_t>(_frames, 0);
  // Late in the end of the frame, after the frame's other work.
  _loopEntry = engine::Engine::current().loop().add(
      engine::Phase::EndOfFrame, 1000000,
      [this, due, complete = std::move(complete)]() mutable {
        if (engine::Time::frameCount() < due || !complete) return;
        engine::Engine::current().loop().remove(_loopEntry);
        _loopEntry = 0;
        auto c = std::move(complete);
        c();
      },
      "WaitFramesProcessor");
}

void DelayProcess::Do(Completion complete) {
  _disposable = rx::timerFrames(_delay).subscribe([this, complete = std::move(complete)] {
    Dispose();
    if (complete) complete();
  });
}

rx::Disposable NextFrameUpdate(std::function<void()> action) {
  const int64_t called = engine::Time::frameCount();
  // If called in frame 10, an update still to come in frame 10 is skipped; `first` then ends the
  // subscription after one run.
  return rx::everyUpdate()
      .first([called](const int64_t& frame) { return frame > called; })
      .subscribe([action = std::move(action)] { action(); });
}

void OpenLoadingWindowProcess::Do(Completion complete) { _disposable = NextFrameUpdate(std::move(complete)); }

}  // namespace orb_utils::scene_loading
