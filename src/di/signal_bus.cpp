/*
 * Delivers typed signals to subscribers through declarations keyed by type and identifier. Firing
 * and subscribing both look up the nearest declaration, walking from this bus up through its
 * parents, and throw when there is none. Handlers are owned by the declaration, while the bus that
 * subscribed and the returned disposable hold only weak references, so either can end a
 * subscription. Dead handlers are skipped at once but erased only when no delivery is running.
 */
#include "di/signal_bus.hpp"

#include <exception>
#include <stdexcept>

#include "di/container.hpp"
#include "di/log.hpp"

namespace di {

namespace detail {

void SignalDecl::compact() {
  // Erasing during a delivery would shift the indices fireErased is walking, so removal waits
  // until firing is back to 0.
  if (firing > 0 || !dirty) return;
  std::erase_if(handlers, [](const std::shared_ptr<SignalHandler>& h) { return !h->live(); });
  dirty = false;
}

void SignalDecl::remove(SignalHandler& h) {
  h.alive = false;
  dirty = true;
  compact();
}

}  // namespace detail

namespace {
// One report for a throwing subscriber, whether it subscribed directly or through a stream.
void reportSubscriberError(const void* decl, const char* what) {
  log::error("[SignalBus] A subscriber of " + static_cast<const detail::SignalDecl*>(decl)->name + " threw: " + what);
}

std::string declName(const std::string& type, const BindingId& id) {
  return id.empty() ? "'" + type + "'" : "'" + type + "' with id '" + id.key() + "'";
}
}  // namespace

SignalBus::SignalBus(std::shared_ptr<SignalBus> parent) : parent_(std::move(parent)) {}

SignalBus::~SignalBus() {
  // Subscriptions made through this bus end with it, also those on a parent's declarations.
  for (auto& w : own_)
    if (auto h = w.lock()) {
      // The declaration may belong to a parent that outlives this bus, so mark the handler dead
      // first; if a delivery is under way, compact leaves the erasing to its end.
      h->alive = false;
      if (auto d = h->decl.lock()) {
        d->dirty = true;
        d->compact();
      }
    }
}

detail::SignalDecl& SignalBus::declare(std::type_index type, const std::string& name, const BindingId& id) {
  auto key = std::make_pair(type, id.key());
  if (decls_.count(key)) throw std::logic_error("[SignalBus] Signal " + declName(name, id) + " is declared twice");
  auto d = std::make_shared<detail::SignalDecl>();
  d->name = declName(name, id);
  // Invalidates the lookup caches of all buses, since a child's new declaration can shadow a
  // parent's that was cached earlier.
  ++detail::signalDeclarations;
  return *(decls_[key] = std::move(d));
}

std::shared_ptr<detail::SignalDecl> SignalBus::find(std::type_index type, const BindingId& id) const {
  auto key = std::make_pair(type, id.key());
  for (const SignalBus* b = this; b; b = b->parent_.get()) {
    auto it = b->decls_.find(key);
    if (it != b->decls_.end()) return it->second;
  }
  return nullptr;
}

std::shared_ptr<detail::SignalDecl> SignalBus::require(std::type_index type, const std::string& name,
                                                       const BindingId& id) const {
  if (auto d = find(type, id)) return d;
  throw std::logic_error("[SignalBus] Signal " + declName(name, id) + " is not declared");
}

std::shared_ptr<detail::SignalDecl> SignalBus::findToFire(const std::type_info& type, const BindingId& id) const {
  if (!id.empty()) return find(type, id);
  if (foundAt_ != detail::signalDeclarations) {
    found_.clear();
    foundAt_ = detail::signalDeclarations;
  }
  // Comparing addresses is only a shortcut: a miss falls through to the full lookup, so a type
  // with two type_info objects just takes two entries.
  for (const Found& f : found_)
    if (f.type == &type) return f.decl;
  auto d = find(type, id);
  // Misses are not cached, so an undeclared signal is searched for again on each fire.
  if (d) found_.push_back({&type, d});
  return d;
}

void SignalBus::fireErased(const std::type_info& type, const std::string& name, const BindingId& id, const void* signal) {
  // Held while handlers run: a handler may tear down the bus that declared it.
  auto hold = findToFire(type, id);
  // Reached when the lookup found nothing; require then throws the error that names the signal.
  if (!hold) hold = require(type, name, id);
  auto& d = *hold;
  // Handlers added during this delivery sit past `count` and first hear the next fire.
  const size_t count = d.handlers.size();
  bool heard = false;
  // Counts nested fires: a handler firing the same signal takes this from 1 to 2, and only the
  // outermost Done, bringing it to 0, lets compact erase. Done also restores the count if
  // something throws.
  ++d.firing;
  struct Done {
    detail::SignalDecl& d;
    ~Done() {
      --d.firing;
      d.compact();
    }
  } done{d};
  rx::detail::HandlerErrorScope scope(&reportSubscriberError, &d);
  // With two handlers count is 2, so a third added by the first sits at index 2 and is not
  // reached.
  for (size_t i = 0; i < count; ++i) {
    // A copy of the pointer, because a handler that subscribes can reallocate the vector while its
    // own function is running.
    auto h = d.handlers[i];
    if (!h->live()) {
      d.dirty = true;
      continue;
    }
    heard = true;
    // A throwing subscriber is reported; the others still hear the signal.
    try {
      h->fn(signal);
    } catch (const std::exception& e) {
      reportSubscriberError(&d, e.what());
    } catch (...) {
      reportSubscriberError(&d, "unknown exception");
    }
  }
  if (!heard && d.required) log::warning("[SignalBus] Fired " + d.name + " but no subscriber listens to it");
}

rx::Disposable SignalBus::subscribeErased(std::type_index type, const std::string& name, const BindingId& id,
                                          std::function<void(const void*)> fn) {
  auto decl = require(type, name, id);
  auto h = std::make_shared<detail::SignalHandler>();
  h->fn = std::move(fn);
  h->decl = decl;
  // Weak, so a disposable kept after the declaration is gone does nothing and keeps no handler
  // alive.
  std::weak_ptr<detail::SignalHandler> weak = h;
  auto disposable = rx::Disposable::create([weak] {
    if (auto handler = weak.lock())
      if (auto owner = handler->decl.lock()) owner->remove(*handler);
  });
  // Shares the disposable's state, so live() turns false once that state ends, even if remove was
  // not called.
  h->state = disposable.state();
  decl->handlers.push_back(h);
  // Drop entries whose handlers are gone, so own_ does not grow with every past subscription.
  std::erase_if(own_, [](const auto& w) { return w.expired(); });
  own_.push_back(h);
  return disposable;
}

void installSignalBus(Container& c) {
  std::shared_ptr<SignalBus> parent = c.parent() ? c.parent()->tryResolve<SignalBus>() : nullptr;
  c.bindInstance(std::make_shared<SignalBus>(std::move(parent)));
}

SignalBus& ownSignalBus(Container& c) {
  // Checks only this container's own bindings; a bus inherited from the parent does not count, so
  // declarations stay local.
  if (!c.hasOwnBinding<SignalBus>()) installSignalBus(c);
  return *c.resolve<SignalBus>();
}

}  // namespace di
