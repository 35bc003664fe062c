#pragma once
// The generic steps of a scene change: load, unload, activate a scene, wait frames.
#include <cstdint>
#include <string>

#include "engine/core/async_operation.hpp"
#include "engine/core/scene.hpp"
#include "orb_utils/scene_loading/process.hpp"
#include "reactive/disposable.hpp"

namespace orb_utils::scene_loading {

// Loads a scene by name; its progress is the engine operation's.
class LoadingProcess : public Process, public IProgressable {
 public:
  LoadingProcess(std::string sceneName, engine::LoadSceneMode mode);
  void Do(Completion complete) override;
  float Progress() const override;
  std::string Describe() const override { return "LoadingProcess " + _sceneName; }

 private:
  std::string _sceneName;
  engine::LoadSceneMode _mode;
  engine::AsyncOperationPtr _operation;
  Completion _complete;
};

// Unloads a scene by name, then releases the assets nothing uses any more.
class UnloadProcess : public Process {
 public:
  explicit UnloadProcess(std::string sceneName);
  void Do(Completion complete) override;
  std::string Describe() const override { return "UnloadProcess " + _sceneName; }

 private:
  std::string _sceneName;
  Completion _complete;
};

class SetActiveSceneProcess : public Process, public IProgressable {
 public:
  explicit SetActiveSceneProcess(std::string name) : _name(std::move(name)) {}
  void Do(Completion complete) override;
  float Progress() const override { return 0.5f; }
  std::string Describe() const override { return "SetActiveSceneProcess " + _name; }

 private:
  std::string _name;
};

// Completes at the end of the frame `frames` frames after Do.
class WaitFramesProcessor : public Process {
 public:
  explicit WaitFramesProcessor(int32_t frames) : _frames(frames) {}
  ~WaitFramesProcessor() override;
  void Do(Completion complete) override;
  std::string Describe() const override { return "WaitFramesProcessor " + std::to_string(_frames); }

 private:
  int32_t _frames;
  int _loopEntry = 0;
};

// A one-shot timer of `delay` frames; Dispose cancels it.
class DelayProcess : public Process {
 public:
  explicit DelayProcess(int delay) : _delay(delay) {}
  ~DelayProcess() override { Dispose(); }
  void Do(Completion complete) override;
  void Dispose() { _disposable.dispose(); }
  std::string Describe() const override { return "DelayProcess " + std::to_string(_delay); }

 private:
  int _delay;
  rx::Disposable _disposable;
};

// Completes in the next frame's update (the loading window is the caller's business).
class OpenLoadingWindowProcess : public Process {
 public:
  ~OpenLoadingWindowProcess() override { _disposable.dispose(); }
  void Do(Completion complete) override;
  std::string Describe() const override { return "OpenLoadingWindowProcess"; }

 private:
  rx::Disposable _disposable;
};

// Runs `action` in the update of the frame after the call (never in the calling frame).
rx::Disposable NextFrameUpdate(std::function<void()> action);

}  // namespace orb_utils::scene_loading
