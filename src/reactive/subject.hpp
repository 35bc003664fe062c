#pragma once
// Subjects: sources that code pushes values into. Handles share one state, so a copy of a
// subject is the same subject. Observers added during a delivery first hear the next value;
// one removed during a delivery hears nothing more.
#include <memory>
#include <utility>
#include <vector>

#include "reactive/observable.hpp"

namespace rx {

namespace detail {
template <class T>
struct SubjectState {
  struct Entry {
    Observer<T> observer;
    bool active = true;
  };
  std::vector<std::shared_ptr<Entry>> entries;
  bool completed = false;

  Disposable add(Observer<T> o, std::weak_ptr<SubjectState> self) {
    auto e = std::make_shared<Entry>();
    e->observer = std::move(o);
    entries.push_back(e);
    std::weak_ptr<Entry> we = e;
    return Disposable::create([self, we] {
      auto s = self.lock();
      auto entry = we.lock();
      if (!entry) return;
      entry->active = false;
      if (s) std::erase(s->entries, entry);
    });
  }
  void next(const T& v) {
    if (completed || entries.empty()) return;
    auto snapshot = entries;
    for (auto& e : snapshot)
      if (e->active) emit(e->observer, v);
  }
  void complete() {
    if (completed) return;
    completed = true;
    auto snapshot = std::move(entries);
    entries.clear();
    for (auto& e : snapshot)
      if (e->active) {
        e->active = false;
        detail::complete(e->observer);
      }
  }
};
}  // namespace detail

template <class T>
class Subject {
 public:
  Subject() : state_(std::make_shared<detail::SubjectState<T>>()) {}

  void onNext(const T& value) const { state_->next(value); }
  // Completes every observer; later values are dropped and new subscribers complete at once.
  void onCompleted() const { state_->complete(); }
  bool hasObservers() const { return !state_->entries.empty(); }
  bool isCompleted() const { return state_->completed; }

  Observable<T> asObservable() const {
    auto keep = state_;  // a stream keeps its subject alive
    return Observable<T>([keep](Observer<T> o) {
      if (keep->completed) {
        detail::complete(o);
        return Disposable();
      }
      return keep->add(std::move(o), keep);
    });
  }

  template <class F>
  Disposable subscribe(F&& onNext, std::function<void()> onCompleted = {}) const {
    return asObservable().subscribe(std::forward<F>(onNext), std::move(onCompleted));
  }

 protected:
  std::shared_ptr<detail::SubjectState<T>> state_;
};

// Remembers the latest value: a subscriber first gets it, then every change.
template <class T>
class BehaviorSubject {
 public:
  explicit BehaviorSubject(T initial = T{}) : state_(std::make_shared<State>()) {
    state_->value = std::move(initial);
  }

  const T& value() const { return state_->value; }
  void onNext(const T& value) const {
    if (state_->subject.isCompleted()) return;
    state_->value = value;
    state_->subject.onNext(value);
  }
  void onCompleted() const { state_->subject.onCompleted(); }
  bool hasObservers() const { return state_->subject.hasObservers(); }

  Observable<T> asObservable() const {
    auto st = state_;
    return Observable<T>([st](Observer<T> o) {
      if (st->subject.isCompleted()) {
        detail::complete(o);
        return Disposable();
      }
      detail::emit(o, st->value);
      return st->subject.asObservable().subscribeRaw(std::move(o));
    });
  }

  template <class F>
  Disposable subscribe(F&& onNext, std::function<void()> onCompleted = {}) const {
    return asObservable().subscribe(std::forward<F>(onNext), std::move(onCompleted));
  }

 private:
  struct State {
    T value;
    Subject<T> subject;
  };
  std::shared_ptr<State> state_;
};

// A value that tells its observers when it changes (setting the same value says nothing).
template <class T>
class ReactiveProperty {
 public:
  explicit ReactiveProperty(T initial = T{}) : subject_(std::move(initial)) {}
  const T& value() const { return subject_.value(); }
  void setValue(const T& v) const {
    if (!(subject_.value() == v)) subject_.onNext(v);
  }
  // Tells the observers even when the value is unchanged.
  void setValueAndForceNotify(const T& v) const { subject_.onNext(v); }
  Observable<T> asObservable() const { return subject_.asObservable(); }
  template <class F>
  Disposable subscribe(F&& onNext) const {
    return subject_.subscribe(std::forward<F>(onNext));
  }

 private:
  BehaviorSubject<T> subject_;
};

}  // namespace rx
