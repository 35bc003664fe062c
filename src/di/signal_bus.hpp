#pragma once
// The signal bus: signal types (optionally with an identifier) are declared, then fired and
// subscribed to. Delivery is synchronous in subscription order; a handler that fires again
// re-enters at once; one subscribed during a delivery first hears the next fire; one
// unsubscribed during it hears nothing more. A bus made for a scene sees its parent's declarations.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "di/binding_id.hpp"
#include "di/type_name.hpp"
#include "reactive/disposable.hpp"
#include "reactive/observable.hpp"

namespace di {

class Container;

namespace detail {
// Bumped by every declaration on any bus: a lookup cached before it may now be shadowed.
inline uint64_t signalDeclarations = 1;
struct SignalDecl;
struct SignalHandler {
  std::function<void(const void*)> fn;
  bool alive = true;
  std::weak_ptr<SignalDecl> decl;
  std::shared_ptr<rx::detail::DisposableState> state;  // a subscription tied to an object ends with it
  bool live() const { return alive && (!state || state->live()); }
};
struct SignalDecl {
  std::string name;  // for messages: type and identifier
  bool required = false;
  std::vector<std::shared_ptr<SignalHandler>> handlers;
  int firing = 0;
  bool dirty = false;
  void compact();
  void remove(SignalHandler& h);
};
}  // namespace detail

class SignalDeclaration {
 public:
  explicit SignalDeclaration(detail::SignalDecl& d) : d_(&d) {}
  // Firing with nobody listening logs a warning naming the signal.
  SignalDeclaration& requireSubscriber() {
    d_->required = true;
    return *this;
  }
  SignalDeclaration& optionalSubscriber() {
    d_->required = false;
    return *this;
  }

 private:
  detail::SignalDecl* d_;
};

class SignalBus {
 public:
  static constexpr const char* TypeName = "SignalBus";
  explicit SignalBus(std::shared_ptr<SignalBus> parent = {});
  ~SignalBus();
  SignalBus(const SignalBus&) = delete;
  SignalBus& operator=(const SignalBus&) = delete;

  const std::shared_ptr<SignalBus>& parent() const { return parent_; }

  template <class S> SignalDeclaration declareSignal(const BindingId& id = {}) {
    return SignalDeclaration(declare(typeid(S), typeName<S>(), id));
  }
  template <class S> bool isDeclared(const BindingId& id = {}) const { return find(typeid(S), id) != nullptr; }

  template <class S> void fire(const S& signal, const BindingId& id = {}) {
    fireErased(typeid(S), typeName<S>(), id, &signal);
  }
  template <class S> void fire(const BindingId& id = {}) { fire(S{}, id); }

  template <class S> rx::Disposable subscribe(std::function<void(const S&)> handler, const BindingId& id = {}) {
    return subscribeErased(typeid(S), typeName<S>(), id,
                           [h = std::move(handler)](const void* s) { h(*static_cast<const S*>(s)); });
  }
  template <class S> size_t subscriberCount(const BindingId& id = {}) const;

  // The signals of a type (and identifier) as a reactive stream.
  template <class S> rx::Observable<S> getStream(const BindingId& id = {});

 private:
  detail::SignalDecl& declare(std::type_index type, const std::string& name, const BindingId& id);
  std::shared_ptr<detail::SignalDecl> find(std::type_index type, const BindingId& id) const;
  std::shared_ptr<detail::SignalDecl> require(std::type_index type, const std::string& name, const BindingId& id) const;
  void fireErased(const std::type_info& type, const std::string& name, const BindingId& id, const void* signal);
  // `find` for a fire: a signal without an identifier is looked up by its type's address first, as
  // the map's key compares type names.
  std::shared_ptr<detail::SignalDecl> findToFire(const std::type_info& type, const BindingId& id) const;
  rx::Disposable subscribeErased(std::type_index type, const std::string& name, const BindingId& id,
                                     std::function<void(const void*)> fn);

  std::shared_ptr<SignalBus> parent_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<detail::SignalDecl>> decls_;
  std::vector<std::weak_ptr<detail::SignalHandler>> own_;  // ended with this bus
  struct Found {
    const std::type_info* type;
    std::shared_ptr<detail::SignalDecl> decl;
  };
  mutable std::vector<Found> found_;  // valid while no bus declares anything (detail::signalDeclarations)
  mutable uint64_t foundAt_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // streams outliving the bus stay silent
};

template <class S>
size_t SignalBus::subscriberCount(const BindingId& id) const {
  auto d = find(typeid(S), id);
  if (!d) return 0;
  size_t n = 0;
  for (auto& h : d->handlers) n += h->live() ? 1 : 0;
  return n;
}

template <class S>
rx::Observable<S> SignalBus::getStream(const BindingId& id) {
  require(typeid(S), typeName<S>(), id);  // an undeclared stream is a mistake worth hearing about now
  SignalBus* self = this;
  std::weak_ptr<bool> alive = alive_;
  BindingId key = id;
  return rx::Observable<S>([self, alive, key](rx::Observer<S> observer) -> rx::Disposable {
    if (alive.expired()) return {};
    return self->subscribe<S>([next = std::move(observer.onNext)](const S& s) { if (next) next(s); }, key);
  });
}

// Binds a signal bus in the container, a child of the parent container's bus when there is one.
void installSignalBus(Container& c);
// Declares on the container's own bus (installing one first when it has none).
SignalBus& ownSignalBus(Container& c);
template <class S> SignalDeclaration declareSignal(Container& c, const BindingId& id = {}) {
  return ownSignalBus(c).declareSignal<S>(id);
}

}  // namespace di
