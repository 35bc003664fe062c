#pragma once
// Checks and look-ups shared by the list and keyed collections (created and editor-filled alike).
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/object.hpp"

namespace simple_ui::collections::detail {

inline void CheckIndex(const char* who, int index, size_t count) {
  if (index < 0 || static_cast<size_t>(index) >= count)
    throw std::out_of_range(std::string("[") + who + "] Index " + std::to_string(index) + " is out of range (count " +
                            std::to_string(count) + ")");
}

// Collections hold their views weakly: a view destroyed elsewhere (its object or the component) is
// dead from the moment its destruction is asked for, and is dropped by the next query.
template <class TView>
bool IsLive(const engine::WeakRef<TView>& ref) {
  TView* v = ref.get();
  return v && !v->destroyed() && !v->object().pendingDestroy();
}

template <class TView>
void DropDead(std::vector<engine::WeakRef<TView>>& views) {
  std::erase_if(views, [](const engine::WeakRef<TView>& r) { return !IsLive(r); });
}

// Key → view stores (a map, or a vector of pairs in insertion order).
template <class TStore>
void DropDeadValues(TStore& store) {
  std::erase_if(store, [](const auto& entry) { return !IsLive(entry.second); });
}

template <class TView>
std::vector<TView*> Pointers(const std::vector<engine::WeakRef<TView>>& views) {
  std::vector<TView*> out;
  out.reserve(views.size());
  for (auto& r : views) out.push_back(r.get());
  return out;
}

// Raises for a view that is not in the list.
template <class TView>
int IndexOf(const char* who, const std::vector<engine::WeakRef<TView>>& views, const TView* view) {
  auto it = std::find_if(views.begin(), views.end(), [view](const engine::WeakRef<TView>& r) { return r.get() == view; });
  if (!view || it == views.end())
    throw std::invalid_argument(std::string("[") + who + "] The view to remove is not in the collection");
  return static_cast<int>(it - views.begin());
}

// The views of a key → view store, in the store's order.
template <class TStore>
auto ValuesOf(const TStore& store) {
  std::vector<decltype(store.begin()->second.get())> out;
  out.reserve(store.size());
  for (auto& [k, v] : store) out.push_back(v.get());
  return out;
}

}  // namespace simple_ui::collections::detail
