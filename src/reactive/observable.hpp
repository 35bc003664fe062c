#pragma once
// Push streams on the main thread: an Observable is a recipe that, on subscribe, wires an
// observer to a source and returns the Disposable that ends it. Operators build new recipes.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "reactive/disposable.hpp"

namespace rx {

// The value of streams that only say "it happened".
struct Unit {
  friend constexpr bool operator==(Unit, Unit) { return true; }
};

template <class T>
struct Observer {
  std::function<void(const T&)> onNext;
  std::function<void()> onCompleted;
};

namespace detail {
// Logs a throwing handler; the stream goes on for the others.
void reportHandlerError(const char* what);

// While alive, a throwing handler is reported through `report` instead (the innermost scope wins), so a
// source that feeds streams, such as a signal bus, can name what was being delivered.
class HandlerErrorScope {
 public:
  using Report = void (*)(const void* context, const char* what);
  HandlerErrorScope(Report report, const void* context);
  ~HandlerErrorScope();
  HandlerErrorScope(const HandlerErrorScope&) = delete;
  HandlerErrorScope& operator=(const HandlerErrorScope&) = delete;

 private:
  friend void reportHandlerError(const char* what);
  Report report_;
  const void* context_;
  HandlerErrorScope* outer_;
};

template <class F, class... A>
void guarded(F& f, A&&... args) {
  try {
    f(std::forward<A>(args)...);
  } catch (const std::exception& e) {
    reportHandlerError(e.what());
  } catch (...) {
    reportHandlerError("unknown exception");
  }
}

template <class T>
void emit(const Observer<T>& o, const T& v) {
  if (o.onNext) guarded(o.onNext, v);
}
template <class T>
void complete(const Observer<T>& o) {
  if (o.onCompleted) guarded(o.onCompleted);
}

// Per-frame callbacks for frame-based operators (defined in dispatcher.cpp).
Disposable addFrameTick(std::function<bool()> tick);
int64_t currentFrame();

struct Deduce {};
}  // namespace detail

template <class T>
class Observable {
 public:
  using value_type = T;
  using SubscribeFn = std::function<Disposable(Observer<T>)>;

  Observable() = default;  // never emits, never completes
  explicit Observable(SubscribeFn fn) : fn_(std::make_shared<SubscribeFn>(std::move(fn))) {}

  // onNext takes the value, or nothing at all for streams where only the event matters.
  template <class F>
  Disposable subscribe(F&& onNext, std::function<void()> onCompleted = {}) const {
    std::function<void(const T&)> next;
    if constexpr (std::is_invocable_v<F&, const T&>) {
      next = std::forward<F>(onNext);
    } else {
      static_assert(std::is_invocable_v<F&>, "onNext must take the value or nothing");
      next = [f = std::forward<F>(onNext)](const T&) mutable { f(); };
    }
    return subscribeGuarded(std::move(next), std::move(onCompleted));
  }

  // Wires an observer without the terminal guard; operators use it.
  Disposable subscribeRaw(Observer<T> o) const { return fn_ ? (*fn_)(std::move(o)) : Disposable(); }

  Observable<T> where(std::function<bool(const T&)> pred) const {
    auto src = *this;
    return Observable<T>([src, pred](Observer<T> o) {
      auto next = o.onNext;
      return src.subscribeRaw({[next, pred](const T& v) {
                                 if (pred(v) && next) next(v);
                               },
                               o.onCompleted});
    });
  }

  template <class U = detail::Deduce, class F>
  auto select(F f) const {
    using R = std::conditional_t<std::is_same_v<U, detail::Deduce>,
                                 std::decay_t<std::invoke_result_t<F&, const T&>>, U>;
    auto src = *this;
    return Observable<R>([src, f](Observer<R> o) {
      auto next = o.onNext;
      return src.subscribeRaw({[next, f](const T& v) mutable {
                                 if (next) next(static_cast<R>(f(v)));
                               },
                               o.onCompleted});
    });
  }

  Observable<Unit> asUnit() const {
    return select([](const T&) { return Unit{}; });
  }

  // The first n values, then completes (and lets go of the source).
  Observable<T> take(int n) const {
    return limit([n](const T&) mutable { return --n > 0; }, n > 0, true);
  }
  // Values while pred holds; completes at the first that fails it (not passed on).
  Observable<T> takeWhile(std::function<bool(const T&)> pred) const {
    return limit(pred, true, false);
  }
  Observable<T> first() const { return take(1); }
  Observable<T> first(std::function<bool(const T&)> pred) const { return where(std::move(pred)).take(1); }

  Observable<T> skip(int n) const {
    auto src = *this;
    return Observable<T>([src, n](Observer<T> o) {
      auto left = std::make_shared<int>(n);
      auto next = o.onNext;
      return src.subscribeRaw({[next, left](const T& v) {
                                 if (*left > 0) {
                                   --*left;
                                   return;
                                 }
                                 if (next) next(v);
                               },
                               o.onCompleted});
    });
  }

  Observable<T> distinctUntilChanged() const {
    auto src = *this;
    return Observable<T>([src](Observer<T> o) {
      auto last = std::make_shared<std::optional<T>>();
      auto next = o.onNext;
      return src.subscribeRaw({[next, last](const T& v) {
                                 if (*last && **last == v) return;
                                 *last = v;
                                 if (next) next(v);
                               },
                               o.onCompleted});
    });
  }

  // Passes a value on once n frames went by without a newer one (the newest wins).
  Observable<T> throttleFrames(int n) const {
    auto src = *this;
    return Observable<T>([src, n](Observer<T> o) {
      struct State {
        std::optional<T> pending;
        int64_t at = 0;
        Disposable tick;
      };
      auto st = std::make_shared<State>();
      auto next = o.onNext;
      auto up = src.subscribeRaw({[st, next, n](const T& v) {
                                    st->pending = v;
                                    st->at = detail::currentFrame();
                                    if (st->tick.isDisposed()) {
                                      std::weak_ptr<State> w = st;
                                      st->tick = detail::addFrameTick([w, next, n] {
                                        auto s = w.lock();
                                        if (!s || !s->pending) return false;
                                        if (detail::currentFrame() - s->at < n) return true;
                                        T value = std::move(*s->pending);
                                        s->pending.reset();
                                        if (next) next(value);
                                        return false;
                                      });
                                    }
                                  },
                                  o.onCompleted});
      return Disposable::create([st, up] {
        up.dispose();
        st->tick.dispose();
      });
    });
  }

  // Passes a value on, then ignores the source for the next n frames.
  Observable<T> throttleFirstFrames(int n) const {
    auto src = *this;
    return Observable<T>([src, n](Observer<T> o) {
      auto open = std::make_shared<int64_t>(INT64_MIN);
      auto next = o.onNext;
      return src.subscribeRaw({[next, open, n](const T& v) {
                                 int64_t now = detail::currentFrame();
                                 if (*open != INT64_MIN && now < *open) return;
                                 *open = now + n;
                                 if (next) next(v);
                               },
                               o.onCompleted});
    });
  }

 private:
  Disposable subscribeGuarded(std::function<void(const T&)> onNext, std::function<void()> onCompleted) const {
    auto st = std::make_shared<detail::DisposableState>();
    Observer<T> o;
    o.onNext = [st, f = std::move(onNext)](const T& v) mutable {
      if (st->live()) detail::guarded(f, v);
    };
    o.onCompleted = [st, c = std::move(onCompleted)]() mutable {
      if (!st->live()) return;
      if (c) detail::guarded(c);
      st->dispose();
    };
    Disposable up = subscribeRaw(std::move(o));
    if (st->disposed) {
      up.dispose();  // completed while subscribing
    } else {
      st->action = [up] { up.dispose(); };
    }
    return Disposable(st);
  }

  // Shared by take and takeWhile: `more(v)` says whether values may follow v.
  Observable<T> limit(std::function<bool(const T&)> more, bool any, bool passLast) const {
    auto src = *this;
    return Observable<T>([src, more, any, passLast](Observer<T> o) {
      if (!any) {
        detail::complete(o);
        return Disposable();
      }
      struct State {
        bool done = false;
        Disposable up;
        std::function<bool(const T&)> more;
      };
      auto st = std::make_shared<State>();
      st->more = more;
      auto finish = [st, o] {
        if (st->done) return;
        st->done = true;
        st->up.dispose();
        detail::complete(o);
      };
      auto up = src.subscribeRaw({[st, o, passLast, finish](const T& v) {
                                    if (st->done) return;
                                    bool again = st->more(v);
                                    if (again || passLast)
                                      if (o.onNext) o.onNext(v);
                                    if (!again) finish();
                                  },
                                  [finish] { finish(); }});
      st->up = up;
      if (st->done) up.dispose();
      return Disposable::create([st, up] {
        st->done = true;
        up.dispose();
      });
    });
  }

  std::shared_ptr<SubscribeFn> fn_;
};

// Values of every source as they come; completes when all have (at once when there are none).
template <class T>
Observable<T> merge(const std::vector<Observable<T>>& sources) {
  return Observable<T>([sources](Observer<T> o) {
    auto left = std::make_shared<size_t>(sources.size());
    if (sources.empty()) detail::complete(o);
    std::vector<Disposable> subs;
    subs.reserve(sources.size());
    for (auto& s : sources)
      subs.push_back(s.subscribeRaw({o.onNext, [left, o] {
                                       if (--*left == 0) detail::complete(o);
                                     }}));
    return Disposable::create([subs] {
      for (auto& d : subs) d.dispose();
    });
  });
}

template <class T, class... Rest>
Observable<T> merge(const Observable<T>& first, const Rest&... rest) {
  return merge(std::vector<Observable<T>>{first, Observable<T>(rest)...});
}

// One value on subscribe, then completion.
template <class T>
Observable<std::decay_t<T>> just(T&& value) {
  using V = std::decay_t<T>;
  return Observable<V>([v = V(std::forward<T>(value))](Observer<V> o) {
    if (o.onNext) o.onNext(v);
    detail::complete(o);
    return Disposable();
  });
}

template <class T>
Observable<T> empty() {
  return Observable<T>([](Observer<T> o) {
    detail::complete(o);
    return Disposable();
  });
}

template <class T>
Observable<T> never() {
  return Observable<T>();
}

}  // namespace rx
