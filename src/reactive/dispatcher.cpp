#include "reactive/dispatcher.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "reactive/observable.hpp"

namespace rx {

namespace detail {
namespace {
HandlerErrorScope*& innermostScope() {
  static HandlerErrorScope* scope = nullptr;
  return scope;
}
}  // namespace

HandlerErrorScope::HandlerErrorScope(Report report, const void* context)
    : report_(report), context_(context), outer_(innermostScope()) {
  innermostScope() = this;
}
HandlerErrorScope::~HandlerErrorScope() { innermostScope() = outer_; }

void reportHandlerError(const char* what) {
  if (HandlerErrorScope* s = innermostScope()) {
    s->report_(s->context_, what);
    return;
  }
  engine::log::error(std::string("[rx] A subscriber threw: ") + what);
}
Disposable addFrameTick(std::function<bool()> tick) {
  return FrameDispatcher::instance().addTick(std::move(tick), Lane::Animate);
}
int64_t currentFrame() { return FrameDispatcher::instance().frame(); }
}  // namespace detail

FrameDispatcher& FrameDispatcher::instance() {
  // Never destroyed: handles may outlive static destruction order.
  static auto* d = new FrameDispatcher();
  d->ensureRegistered();
  return *d;
}

void FrameDispatcher::install() { instance(); }

void FrameDispatcher::ensureRegistered() {
  if (!engine::Engine::exists()) return;
  auto& e = engine::Engine::current();
  if (engine_ == &e) return;
  reset();
  engine_ = &e;
  auto& loop = e.loop();
  loop.add(engine::Phase::Update, 1000, [this] { run(Lane::Update); }, "rx.everyUpdate");
  loop.add(engine::Phase::Animate, 400, [this] { run(Lane::Animate); }, "rx.timers");
  loop.add(engine::Phase::EndOfFrame, 100000, [this] { sweepLifetimes(); }, "rx.lifetimes");
  loop.add(engine::Phase::Input, -100000, [this] { sweepLifetimes(); }, "rx.lifetimes.early");
  shutdownHandler_ = e.shuttingDown.subscribe([this] {
    reset();
    engine_ = nullptr;
  });
}

Disposable FrameDispatcher::addTick(std::function<bool()> tick, Lane lane) {
  auto handle = std::make_shared<detail::DisposableState>();
  ticks_[static_cast<int>(lane)].push_back(
      {std::make_shared<std::function<bool()>>(std::move(tick)), handle});
  return Disposable(handle);
}

void FrameDispatcher::watch(std::weak_ptr<engine::LifeToken> lifetime,
                            std::weak_ptr<detail::DisposableState> target) {
  detail::DisposableState* raw = nullptr;
  if (auto t = target.lock()) raw = t.get();
  watches_.push_back({std::move(lifetime), std::move(target), raw});
}

int64_t FrameDispatcher::frame() const { return engine::Time::frameCount(); }

size_t FrameDispatcher::pendingTicks() const {
  size_t n = 0;
  for (auto& lane : ticks_)
    for (auto& t : lane)
      if (!t.handle->disposed) ++n;
  return n;
}

void FrameDispatcher::run(Lane lane) {
  auto& list = ticks_[static_cast<int>(lane)];
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    // Copy out: the tick may add ticks (reallocating the list) or dispose itself.
    auto handle = list[i].handle;
    if (handle->disposed) continue;
    auto fn = list[i].fn;
    bool again = false;
    try {
      again = (*fn)();
    } catch (const std::exception& ex) {
      engine::log::error(std::string("[rx] A frame callback threw: ") + ex.what());
    } catch (...) {
      engine::log::error("[rx] A frame callback threw an unknown exception");
    }
    if (!again) handle->dispose();
  }
  std::erase_if(list, [](const Tick& t) { return t.handle->disposed; });
}

// Twice a frame. While no lifetime has ended since the last sweep no tie is due, so the list is
// left alone (ties whose targets went meanwhile wait for the next sweep, or until the list has
// doubled). A sweep works in place and without a shared pointer per tie: a target still owned
// somewhere is read through the pointer kept beside its weak one.
void FrameDispatcher::sweepLifetimes() {
  const uint64_t ended = engine::LifeToken::ended();
  if (ended == sweptAt_ && watches_.size() < 2 * keptAtSweep_ + 64) return;
  sweptAt_ = ended;  // read first: a lifetime ended by a dispose action below calls for another sweep
  const size_t count = watches_.size();
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    Watch& w = watches_[i];
    if (w.target.expired() || !w.raw || w.raw->disposed) continue;
    if (!w.life.expired()) {
      if (kept != i) watches_[kept] = std::move(w);
      ++kept;
      continue;
    }
    // The dispose action may tie new things (appended past `count`, perhaps moving the list), so
    // the target is held and nothing of the list is referenced across it.
    auto target = w.target.lock();
    target->dispose();
  }
  // Ties added by the dispose actions come after the ones kept, as before.
  watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(kept),
                 watches_.begin() + static_cast<std::ptrdiff_t>(count));
  keptAtSweep_ = watches_.size();
}

void FrameDispatcher::reset() {
  auto a = std::move(ticks_[0]);
  auto b = std::move(ticks_[1]);
  ticks_[0].clear();
  ticks_[1].clear();
  watches_.clear();
  keptAtSweep_ = 0;
  for (auto& t : a) t.handle->disposed = true;
  for (auto& t : b) t.handle->disposed = true;
}

}  // namespace rx
