/*
 * Ends subscriptions at most once, whether by hand, through a group or when an owner's lifetime
 * expires. Copies of a handle share one state, so disposing any copy ends them all. Ties to owners
 * work twice over: live() checks the tie when asked, and the frame dispatcher's sweep disposes
 * targets that nobody asks about.
 */
#include "reactive/disposable.hpp"

#include "engine/core/object.hpp"
#include "reactive/dispatcher.hpp"

namespace rx {
namespace detail {

bool DisposableState::live() {
  if (disposed) return false;
  if (tied && tie.expired()) {
    dispose();
    return false;
  }
  return true;
}

void DisposableState::dispose() {
  if (disposed) return;
  // Set before the action runs, so an action that disposes its own handle returns at the check
  // above. Moving the action out also frees what it captured once it has run.
  disposed = true;
  auto a = std::move(action);
  action = nullptr;
  if (a) a();
}

}  // namespace detail

Disposable Disposable::create(std::function<void()> onDispose) {
  auto s = std::make_shared<detail::DisposableState>();
  s->action = std::move(onDispose);
  return Disposable(std::move(s));
}

void Disposable::dispose() const {
  if (state_) state_->dispose();
}

bool Disposable::isDisposed() const { return !state_ || !state_->live(); }

const Disposable& Disposable::addTo(CompositeDisposable& group) const {
  group.add(*this);
  return *this;
}

const Disposable& Disposable::addTo(const engine::Object& owner) const { return addTo(owner.lifetime()); }

const Disposable& Disposable::addTo(const engine::Component& owner) const { return addTo(owner.lifetime()); }

const Disposable& Disposable::addTo(std::weak_ptr<engine::LifeToken> lifetime) const {
  if (!state_ || state_->disposed) return *this;
  if (lifetime.expired()) {
    state_->dispose();
    return *this;
  }
  // The state has room for one tie, which stays with the first owner; a further owner acts only
  // through the dispatcher's watch.
  if (state_->tied) {
    // Already tied: end with whichever owner goes first.
    auto other = state_;
    FrameDispatcher::instance().watch(std::move(lifetime), other);
    return *this;
  }
  state_->tied = true;
  state_->tie = lifetime;
  FrameDispatcher::instance().watch(std::move(lifetime), state_);
  return *this;
}

CompositeDisposable::~CompositeDisposable() { dispose(); }

CompositeDisposable::CompositeDisposable(CompositeDisposable&& other) noexcept
    : items_(std::move(other.items_)), disposed_(other.disposed_) {
  other.items_.clear();
}

CompositeDisposable& CompositeDisposable::operator=(CompositeDisposable&& other) noexcept {
  if (this != &other) {
    // What this group held is ended before it takes over the other's handles and disposed flag.
    dispose();
    items_ = std::move(other.items_);
    disposed_ = other.disposed_;
    other.items_.clear();
  }
  return *this;
}

void CompositeDisposable::add(Disposable d) {
  if (disposed_) {
    d.dispose();
    return;
  }
  // Drop finished entries now and then so long-lived groups do not grow without end.
  if (items_.size() >= 32 && items_.size() % 32 == 0)
    std::erase_if(items_, [](const Disposable& x) { return x.isDisposed(); });
  items_.push_back(std::move(d));
}

void CompositeDisposable::dispose() {
  disposed_ = true;
  clear();
}

void CompositeDisposable::clear() {
  // Emptied before the loop, because a dispose action may add to this group or clear it. After
  // clear() such additions stay; during dispose() the flag is already set, so add() ends them at
  // once.
  auto items = std::move(items_);
  items_.clear();
  for (auto& d : items) d.dispose();
}

size_t CompositeDisposable::size() {
  std::erase_if(items_, [](const Disposable& x) { return x.isDisposed(); });
  return items_.size();
}

}  // namespace rx
