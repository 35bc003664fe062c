#pragma once
// Checks and look-ups shared by the list and keyed collections (created and editor-filled alike).
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace simple_ui::collections::detail {

inline void CheckIndex(const char* who, int index, size_t count) {
  if (index < 0 || static_cast<size_t>(index) >= count)
    throw std::out_of_range(std::string("[") + who + "] Index " + std::to_string(index) + " is out of range (count " +
                            std::to_string(count) + ")");
}

// Raises for a view that is not in the list.
template <class TView>
int IndexOf(const char* who, const std::vector<TView*>& views, const TView* view) {
  auto it = std::find(views.begin(), views.end(), view);
  if (it == views.end()) throw std::invalid_argument(std::string("[") + who + "] The view to remove is not in the collection");
  return static_cast<int>(it - views.begin());
}

// The views of a key → view store, in the store's order.
template <class TStore>
auto ValuesOf(const TStore& store) {
  std::vector<typename TStore::value_type::second_type> out;
  out.reserve(store.size());
  for (auto& [k, v] : store) out.push_back(v);
  return out;
}

}  // namespace simple_ui::collections::detail
