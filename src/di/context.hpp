#pragma once
// A context owns a container, runs its installers once, then calls its initialisables; it ticks
// its tickables each frame and disposes its disposables, in reverse order, when it ends.
#include <memory>
#include <vector>

#include "di/container.hpp"
#include "di/installer.hpp"

namespace di {

class Context {
 public:
  explicit Context(Container* parent = nullptr);
  virtual ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Container& container() { return *container_; }
  void addInstaller(std::unique_ptr<Installer> installer);
  void addInstaller(std::function<void(Container&)> install);
  const std::vector<std::unique_ptr<Installer>>& installers() const { return installers_; }

  // Installs, makes the eager instances, then initialises (execution order, then binding order).
  // A failure raises; the context then has not started and what it made is disposed.
  void run();
  void tick();
  void lateTick();
  // Disposes in reverse order; safe to call twice.
  void dispose();

  bool running() const { return running_; }
  bool disposed() const { return disposed_; }

 protected:
  virtual void beforeInstall() {}
  virtual void afterInstall() {}  // late installers, decorators
  virtual void started() {}
  virtual void stopping() {}

 private:
  template <class I> std::vector<std::shared_ptr<I>> ordered();
  void disposeAll();

  std::unique_ptr<Container> container_;
  std::vector<std::unique_ptr<Installer>> installers_;
  std::vector<std::shared_ptr<ITickable>> tickables_;
  std::vector<std::shared_ptr<ILateTickable>> lateTickables_;
  std::vector<std::shared_ptr<IDisposable>> disposables_;
  bool running_ = false;
  bool started_ = false;  // run() was called
  bool disposed_ = false;
};

}  // namespace di
