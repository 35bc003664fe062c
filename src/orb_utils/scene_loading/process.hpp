#pragma once
// Small asynchronous steps run one after another: each starts its work in Do and calls its
// completion exactly once, at once or in a later frame.
#include <functional>
#include <memory>
#include <string>

namespace orb_utils::scene_loading {

class IProcess {
 public:
  using Completion = std::function<void()>;
  using Failure = std::function<void(const std::string&)>;
  virtual ~IProcess() = default;
  virtual void Do(Completion complete) = 0;
  // How the process reports that it cannot complete; set by the processor before Do.
  virtual void SetFailure(Failure failure) = 0;
  // For logs: the step and what it works on.
  virtual std::string Describe() const = 0;
};

class IProgressable {
 public:
  virtual ~IProgressable() = default;
  virtual float Progress() const = 0;  // 0..1
};

class Process : public IProcess {
 public:
  void SetFailure(Failure failure) override { _failure = std::move(failure); }

 protected:
  // Ends the chain this process belongs to; its completion is never called afterwards.
  void Fail(const std::string& reason) {
    if (_failure) _failure(reason);
  }
  // Expires with the process: engine callbacks check it before touching `this`.
  std::weak_ptr<const char> Life() const { return _life; }

 private:
  Failure _failure;
  std::shared_ptr<const char> _life = std::make_shared<const char>('\0');
};

class IProcessor {
 public:
  virtual ~IProcessor() = default;
  virtual IProcessor& AddProcess(std::shared_ptr<IProcess> process) = 0;
  virtual void DoProcess() = 0;
};

class ILoadingProcessor : public IProcessor {
 public:
  virtual float Progress() const = 0;
};

}  // namespace orb_utils::scene_loading
