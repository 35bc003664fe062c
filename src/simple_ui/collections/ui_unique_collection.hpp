#pragma once
// Keyed collections: by key (ordered by the key), and by key in insertion order.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "simple_ui/collections/ui_collection_base.hpp"

namespace simple_ui::collections {

namespace detail {
[[noreturn]] inline void DuplicateKey(const char* who) {
  throw std::invalid_argument(std::string("[") + who + "] A view with the same key is already in the collection");
}
[[noreturn]] inline void MissingKey(const char* who) {
  throw std::out_of_range(std::string("[") + who + "] No view with that key is in the collection");
}
}  // namespace detail

template <class TKey, class TView>
class UiUniqueCollectionBase : public UiCollectionBase<TView>, public IUiUniqueCollectionBase<TKey, TView> {
  static_assert(std::is_base_of_v<IUniqueView<TKey>, TView>, "keyed views report their key");

 public:
  int Count() const override { return static_cast<int>(_views.size()); }
  std::vector<TView*> GetEnumerator() const override {
    std::vector<TView*> out;
    for (auto& [k, v] : _views) out.push_back(v);
    return out;
  }
  // Raises for a missing key.
  TView* Item(const TKey& key) const override {
    auto it = _views.find(key);
    if (it == _views.end()) detail::MissingKey("UiUniqueCollection");
    return it->second;
  }
  bool Contains(const TKey& key) const override { return _views.count(key) != 0; }
  // A missing key is a no-op.
  void Remove(const TKey& key) override {
    auto it = _views.find(key);
    if (it == _views.end()) return;
    it->second->Destroy();
    _views.erase(it);
  }
  void Clear() override {
    for (auto& [k, v] : _views) v->Destroy();
    _views.clear();
  }

 protected:
  void RemapViews(const engine::CloneMap& map) override {
    for (auto& [k, v] : _views) v = map.map(v);
  }
  template <class... TParams>
  TView* CreateKeyed(const TKey& key, TParams&&... params) {
    // Refused before a view exists, so nothing is left behind.
    if (Contains(key)) detail::DuplicateKey("UiUniqueCollection");
    TView* view = this->NewView();
    view->Parametrize(key, std::forward<TParams>(params)...);
    TKey reported = view->Key();
    if (Contains(reported)) {
      view->Destroy();
      detail::DuplicateKey("UiUniqueCollection");
    }
    this->OnCreated(view);
    _views.emplace(reported, view);
    return view;
  }
  std::map<TKey, TView*> _views;
};

template <class TKey, class TView, class... TParams>
class UiUniqueCollection : public UiUniqueCollectionBase<TKey, TView>, public IUiFactoryOf<TView, TKey, TParams...> {
 public:
  TView* Create(TKey key, TParams... params) override { return this->CreateKeyed(key, params...); }
};

template <class TKey, class TView>
class UiUniqueOrderedCollectionBase : public UiCollectionBase<TView>, public IUiUniqueCollectionBase<TKey, TView> {
  static_assert(std::is_base_of_v<IUniqueView<TKey>, TView>, "keyed views report their key");

 public:
  int Count() const override { return static_cast<int>(_views.size()); }
  std::vector<TView*> GetEnumerator() const override {
    std::vector<TView*> out;
    for (auto& [k, v] : _views) out.push_back(v);
    return out;
  }
  // None for a missing key.
  TView* Item(const TKey& key) const override {
    auto it = Find(key);
    return it == _views.end() ? nullptr : it->second;
  }
  bool Contains(const TKey& key) const override { return Find(key) != _views.end(); }
  // A missing key is a no-op.
  void Remove(const TKey& key) override {
    auto it = Find(key);
    if (it == _views.end()) return;
    it->second->Destroy();
    _views.erase(it);
  }
  void Clear() override {
    for (auto& [k, v] : _views) v->Destroy();
    _views.clear();
  }

 protected:
  void RemapViews(const engine::CloneMap& map) override {
    for (auto& [k, v] : _views) v = map.map(v);
  }
  using Entries = std::vector<std::pair<TKey, TView*>>;
  typename Entries::const_iterator Find(const TKey& key) const {
    return std::find_if(_views.begin(), _views.end(), [&](const auto& e) { return e.first == key; });
  }
  typename Entries::iterator Find(const TKey& key) {
    return std::find_if(_views.begin(), _views.end(), [&](const auto& e) { return e.first == key; });
  }
  template <class... TParams>
  TView* CreateKeyed(const TKey& key, TParams&&... params) {
    if (Contains(key)) detail::DuplicateKey("UiUniqueOrderedCollection");
    TView* view = this->NewView();
    view->Parametrize(key, std::forward<TParams>(params)...);
    TKey reported = view->Key();
    if (Contains(reported)) {
      view->Destroy();
      detail::DuplicateKey("UiUniqueOrderedCollection");
    }
    this->OnCreated(view);
    _views.emplace_back(reported, view);
    return view;
  }
  Entries _views;
};

template <class TKey, class TView, class... TParams>
class UiUniqueOrderedCollection : public UiUniqueOrderedCollectionBase<TKey, TView>,
                                  public IUiFactoryOf<TView, TKey, TParams...> {
 public:
  TView* Create(TKey key, TParams... params) override { return this->CreateKeyed(key, params...); }
};

}  // namespace simple_ui::collections
