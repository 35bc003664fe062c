#pragma once
// Events on controls: listeners added by code plus entries read from data ("editor-wired"), each a target
// object, an operation name and an optional argument, called through the component registry.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/registry.hpp"

namespace engine::ui {

struct UiEventEntry {
  Object* target = nullptr;  // filled by the file reader; bound weakly once the file is built
  WeakRef<Object> targetRef;
  bool bound = false;
  std::string component;  // registered component type; empty: every component of the target with the operation
  std::string operation;
  OpArg argument;
};

// An event whose copies start without listeners (object copies must not share code listeners).
template <class... A>
class FreshEvent : public Event<A...> {
 public:
  FreshEvent() = default;
  FreshEvent(const FreshEvent&) : Event<A...>() {}
  FreshEvent& operator=(const FreshEvent&) { return *this; }
};

class UiEvent {
 public:
  std::vector<UiEventEntry> entries;

  int addListener(std::function<void()> listener) { return listeners_.subscribe(std::move(listener)); }
  void removeListener(int id) { listeners_.unsubscribe(id); }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // Entries first, in order, then listeners. An entry whose target is gone or lacks the operation is
  // skipped with a warning; one whose argument is of another kind, or whose operation throws, is logged
  // as an error. Either way the rest still run.
  void invoke();
  // Turns the read target pointers into weak references (after the file's references are resolved).
  void bind();
  // Points entries at the copies of their targets.
  void remap(const CloneMap& map);

 private:
  FreshEvent<> listeners_;
};

// An event carrying one value to its listeners; entries get the value when their argument is empty.
template <class T>
class UiValueEvent {
 public:
  std::vector<UiEventEntry> entries;
  int addListener(std::function<void(T)> listener) { return listeners_.subscribe(std::move(listener)); }
  void removeListener(int id) { listeners_.unsubscribe(id); }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void invoke(T value);
  void bind();
  void remap(const CloneMap& map);

 private:
  FreshEvent<T> listeners_;
};

// Calls one entry; false (with a warning) when nothing handled it.
bool invokeEntry(UiEventEntry& entry, const OpArg& fallbackArgument = {});

// Reads [{"target": {"ref": id}, "component": "Type", "op": "name", "arg": value}, ...] under `key`.
void readUiEventEntries(const FieldReader& r, std::string_view key, std::vector<UiEventEntry>& out);
inline void readUiEvent(const FieldReader& r, std::string_view key, UiEvent& out) {
  readUiEventEntries(r, key, out.entries);
}

template <class T>
void UiValueEvent<T>::invoke(T value) {
  for (size_t i = 0; i < entries.size(); ++i) invokeEntry(entries[i], OpArg(value));
  listeners_.invoke(value);
}
template <class T>
void UiValueEvent<T>::bind() {
  for (auto& e : entries) {
    if (e.target) e.targetRef = e.target;
    e.bound = true;
  }
}
template <class T>
void UiValueEvent<T>::remap(const CloneMap& map) {
  for (auto& e : entries) {
    e.target = map.map(e.targetRef.get() ? e.targetRef.get() : e.target);
    e.targetRef = e.target;
    e.bound = true;
  }
}

}  // namespace engine::ui
