/*
 * Holds views under unique keys, with one base doing the work and a store type supplying the
 * container, the search and the reaction to a missing key. Creating goes through CreateKeyed(),
 * which checks the requested key, builds and parametrises the view, then checks the key the view
 * itself reports and files it under that one. Dead views are pruned before look-ups, so the key of
 * a destroyed view can be used again. Removed views leave the store before they are destroyed.
 */
#pragma once
// Keyed collections: by key (ordered by the key), and by key in insertion order. Both share one base;
// only the store (and what a missing key gives) differs.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "simple_ui/collections/collection_helpers.hpp"
#include "simple_ui/collections/ui_collection_base.hpp"

namespace simple_ui::collections {

namespace detail {
[[noreturn]] inline void DuplicateKey(const char* who) {
  throw std::invalid_argument(std::string("[") + who + "] A view with the same key is already in the collection");
}
[[noreturn]] inline void MissingKey(const char* who) {
  throw std::out_of_range(std::string("[") + who + "] No view with that key is in the collection");
}

// Views ordered by their key; a missing key is an error.
template <class TKey, class TView>
struct SortedKeyStore {
  static constexpr const char* kName = "UiUniqueCollection";
  // Read by Item() alone; Contains() and Remove() treat a missing key alike for both stores.
  static constexpr bool kMissingIsNone = false;
  using Items = std::map<TKey, engine::WeakRef<TView>>;
  static auto Find(Items& items, const TKey& key) { return items.find(key); }
  static auto Find(const Items& items, const TKey& key) { return items.find(key); }
  // emplace() leaves an existing entry untouched, so a duplicate would be dropped silently here;
  // CreateKeyed() must rule it out beforehand.
  static void Add(Items& items, const TKey& key, TView* view) { items.emplace(key, engine::WeakRef<TView>(view)); }
};

// Views in insertion order; a missing key gives none.
template <class TKey, class TView>
struct InsertionKeyStore {
  static constexpr const char* kName = "UiUniqueOrderedCollection";
  static constexpr bool kMissingIsNone = true;
  using Items = std::vector<std::pair<TKey, engine::WeakRef<TView>>>;
  // A linear search that compares keys with ==, whereas the sorted store needs an ordering of
  // TKey.
  static auto Find(Items& items, const TKey& key) {
    return std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.first == key; });
  }
  static auto Find(const Items& items, const TKey& key) {
    return std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.first == key; });
  }
  static void Add(Items& items, const TKey& key, TView* view) { items.emplace_back(key, engine::WeakRef<TView>(view)); }
};
}  // namespace detail

template <class TKey, class TView, class TStore>
class UiKeyedCollectionBase : public UiCollectionBase<TView>, public virtual IUiUniqueCollectionBase<TKey, TView> {
  static_assert(std::is_base_of_v<IUniqueView<TKey>, TView>, "keyed views report their key");

 public:
  int Count() const override {
    Prune();
    return static_cast<int>(_views.size());
  }
  std::vector<TView*> GetEnumerator() const override {
    Prune();
    return detail::ValuesOf(_views);
  }
  // A missing key raises (sorted) or gives none (insertion order).
  TView* Item(const TKey& key) const override {
    Prune();
    auto it = TStore::Find(_views, key);
    if (it != _views.end()) return it->second.get();
    // For the sorted store this call does not return, so the nullptr below is reached only with
    // the insertion-order store.
    if constexpr (!TStore::kMissingIsNone) detail::MissingKey(TStore::kName);
    return nullptr;
  }
  bool Contains(const TKey& key) const override {
    Prune();
    return TStore::Find(_views, key) != _views.end();
  }
  // A missing key is a no-op.
  void Remove(const TKey& key) override {
    Prune();
    auto it = TStore::Find(_views, key);
    if (it == _views.end()) return;
    TView* view = it->second.get();
    // Erased first, so the destruction cannot meet its own entry; the pointer was saved above
    // because erasing invalidates the iterator.
    _views.erase(it);
    view->Destroy();
  }
  void Clear() override {
    auto views = std::move(_views);
    _views.clear();
    for (auto& [k, v] : views)
      if (detail::IsLive(v)) v->Destroy();
  }

 protected:
  void RemapViews(const engine::CloneMap& map) override {
    // Keys are kept and only the views replaced; entries without a live view are then pruned.
    for (auto& [k, v] : _views) v = map.map(v.get());
    Prune();
  }
  void Prune() const { detail::DropDeadValues(_views); }
  template <class... TParams>
  TView* CreateKeyed(const TKey& key, TParams&&... params) {
    // Refused before a view exists, so nothing is left behind.
    if (Contains(key)) detail::DuplicateKey(TStore::kName);
    TView* view = this->NewView();
    view->Parametrize(key, std::forward<TParams>(params)...);
    // The view has the last word on its key. If Create(5) makes a view that reports 7, it is
    // stored under 7, and Item(5) will not find it. If 7 is already taken, the new view is
    // destroyed and the call raises.
    TKey reported = view->Key();
    if (Contains(reported)) {
      view->Destroy();
      detail::DuplicateKey(TStore::kName);
    }
    // Reached only once the key is accepted, so a refused view is never shown from here. The view
    // joins the store after this, and is not yet found by its key while OnCreated() runs.
    this->OnCreated(view);
    TStore::Add(_views, reported, view);
    return view;
  }
  mutable typename TStore::Items _views;
};

template <class TKey, class TView>
using UiUniqueCollectionBase = UiKeyedCollectionBase<TKey, TView, detail::SortedKeyStore<TKey, TView>>;
template <class TKey, class TView>
using UiUniqueOrderedCollectionBase = UiKeyedCollectionBase<TKey, TView, detail::InsertionKeyStore<TKey, TView>>;

template <class TKey, class TView, class... TParams>
class UiUniqueCollection : public UiUniqueCollectionBase<TKey, TView>, public IUiUniqueCollection<TKey, TView, TParams...> {
 public:
  // Creating keys 3, 1, 2 enumerates as 1, 2, 3, because the map sorts them.
  TView* Create(TKey key, TParams... params) override { return this->CreateKeyed(key, params...); }
};

template <class TKey, class TView, class... TParams>
class UiUniqueOrderedCollection : public UiUniqueOrderedCollectionBase<TKey, TView>,
                                  public IUiUniqueCollection<TKey, TView, TParams...> {
 public:
  // Creating keys 3, 1, 2 enumerates as 3, 1, 2. Removing 3 and creating it again puts it last: 1,
  // 2, 3.
  TView* Create(TKey key, TParams... params) override { return this->CreateKeyed(key, params...); }
};

}  // namespace simple_ui::collections
