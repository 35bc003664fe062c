#pragma once
// Disposables: handles that end a subscription, a timer or a routine, and groups of them.
#include <functional>
#include <memory>
#include <vector>

namespace engine {
struct LifeToken;
class Object;
class Component;
}  // namespace engine

namespace rx {

class CompositeDisposable;

namespace detail {
// Shared by every copy of a Disposable and by the delivery path of its subscription, so a
// disposed or owner-destroyed subscription stops hearing values at once.
struct DisposableState {
  bool disposed = false;
  bool tied = false;
  std::weak_ptr<engine::LifeToken> tie;
  std::function<void()> action;

  // False once disposed or once the object it is tied to is gone (then it disposes itself).
  bool live();
  void dispose();
};
}  // namespace detail

// A copyable handle; every copy disposes the same thing. An empty handle counts as disposed.
// Dropping a handle does not dispose: call dispose() or hand it to a group or an object.
class Disposable {
 public:
  Disposable() = default;
  explicit Disposable(std::shared_ptr<detail::DisposableState> state) : state_(std::move(state)) {}
  static Disposable create(std::function<void()> onDispose);

  void dispose() const;
  bool isDisposed() const;

  // Collects this handle in a group; returns it for chaining.
  const Disposable& addTo(CompositeDisposable& group) const;
  // Ends with the object (or component): disposed when it is destroyed, silent from then on.
  const Disposable& addTo(const engine::Object& owner) const;
  const Disposable& addTo(const engine::Component& owner) const;
  const Disposable& addTo(std::weak_ptr<engine::LifeToken> lifetime) const;

  const std::shared_ptr<detail::DisposableState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::DisposableState> state_;
};

// Owns handles and disposes them together; destroying the group disposes what it holds.
// After dispose() anything added is disposed at once; clear() disposes the contents and stays usable.
class CompositeDisposable {
 public:
  CompositeDisposable() = default;
  ~CompositeDisposable();
  CompositeDisposable(const CompositeDisposable&) = delete;
  CompositeDisposable& operator=(const CompositeDisposable&) = delete;
  CompositeDisposable(CompositeDisposable&& other) noexcept;
  CompositeDisposable& operator=(CompositeDisposable&& other) noexcept;

  void add(Disposable d);
  void dispose();
  void clear();
  bool isDisposed() const { return disposed_; }
  size_t size();  // live entries

 private:
  std::vector<Disposable> items_;
  bool disposed_ = false;
};

inline const Disposable& addTo(const Disposable& d, CompositeDisposable& group) { return d.addTo(group); }
inline const Disposable& addTo(const Disposable& d, const engine::Object& owner) { return d.addTo(owner); }
inline const Disposable& addTo(const Disposable& d, const engine::Component& owner) { return d.addTo(owner); }

}  // namespace rx
