/*
 * Takes a context through its life once: installers fill the container, eager instances are made,
 * initialisables run, and ticks are passed on until disposal. run() gathers the tickables and
 * disposables into lists that tick(), lateTick() and dispose() then work from. The flags make a
 * repeated run() or dispose() return at once and hold ticks back unless the run succeeded.
 */
#include "di/context.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "di/log.hpp"

namespace di {

namespace {
// One failing tickable must not stop the others, nor the frame.
template <class F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log::error(std::string("[Context] ") + what + " failed: " + e.what());
  }
}
}  // namespace

Context::Context(Container* parent) : container_(std::make_unique<Container>(parent)) {}

// Virtual calls no longer reach a derived class here, so a subclass that overrides stopping() must
// call dispose() in its own destructor; this call then does nothing.
Context::~Context() { dispose(); }

void Context::addInstaller(std::unique_ptr<Installer> installer) { installers_.push_back(std::move(installer)); }

void Context::addInstaller(std::function<void(Container&)> install) {
  installers_.push_back(std::make_unique<FunctionInstaller>(std::move(install)));
}

template <class I>
std::vector<std::shared_ptr<I>> Context::ordered() {
  auto found = container_->resolveOwnLifecycle(typeid(I));
  // Orders 0, -10, 0 with binding indices 1, 2, 3 come out as indices 2, 1, 3.
  std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    int oa = container_->executionOrderOf(*a.binding), ob = container_->executionOrderOf(*b.binding);
    return oa != ob ? oa < ob : a.binding->index < b.binding->index;
  });
  std::vector<std::shared_ptr<I>> out;
  for (auto& r : found) {
    auto p = std::static_pointer_cast<I>(r.instance);
    // Several bindings may yield the same object; keeping its first place only means it is not
    // initialised or ticked twice.
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  }
  return out;
}

void Context::run() {
  if (started_) return;
  started_ = true;
  try {
    container_->bindInstance(*container_);  // the container injects itself
    beforeInstall();
    // Indexed, with the size reread each pass, because an installer that adds another one may make
    // the vector reallocate.
    for (size_t i = 0; i < installers_.size(); ++i) installers_[i]->install(*container_);
    afterInstall();
    container_->createEagerInstances();
    auto initialisables = ordered<IInitializable>();
    tickables_ = ordered<ITickable>();
    lateTickables_ = ordered<ILateTickable>();
    for (auto& i : initialisables) i->initialize();
    // Disposed in reverse: the disposables bound as such (execution order, then binding order),
    // then the other disposable singles the container made, in the order it made them.
    disposables_ = ordered<IDisposable>();
    for (auto& d : container_->takeDisposables())
      if (std::find(disposables_.begin(), disposables_.end(), d) == disposables_.end()) disposables_.push_back(d);
  } catch (...) {
    tickables_.clear();
    lateTickables_.clear();
    auto made = container_->takeDisposables();
    // A failure before the disposables were listed leaves that list empty, so what the container
    // made is collected here.
    for (auto& d : made)
      if (std::find(disposables_.begin(), disposables_.end(), d) == disposables_.end()) disposables_.push_back(d);
    disposeAll();
    disposed_ = true;
    throw;
  }
  running_ = true;
  started();
}

void Context::tick() {
  if (!running_) return;
  // Iterates over a copy, since a tickable may dispose the context and so clear the member list
  // mid-loop.
  auto list = tickables_;
  for (auto& t : list) guarded("tick", [&] { t->tick(); });
}

void Context::lateTick() {
  if (!running_) return;
  auto list = lateTickables_;
  for (auto& t : list) guarded("lateTick", [&] { t->lateTick(); });
}

void Context::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // Runs while running_ is still true and the lists are still filled.
  if (running_) stopping();
  running_ = false;
  tickables_.clear();
  lateTickables_.clear();
  for (auto& d : container_->takeDisposables())
    if (std::find(disposables_.begin(), disposables_.end(), d) == disposables_.end()) disposables_.push_back(d);
  disposeAll();
}

void Context::disposeAll() {
  auto list = std::move(disposables_);
  disposables_.clear();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    try {
      (*it)->dispose();
    } catch (const std::exception& e) {
      log::error(std::string("[Context] Dispose failed: ") + e.what());
    }
  }
}

}  // namespace di
