#pragma once
// List collections (creation order, indexed), pooled collections (views hidden and reused, never
// destroyed) and the resizable list.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "simple_ui/collections/collection_helpers.hpp"
#include "simple_ui/collections/ui_collection_base.hpp"

namespace simple_ui::collections {

template <class TView>
class UiListCollectionBase : public UiCollectionBase<TView>, public IUiListCollectionBase<TView> {
 public:
  int Count() const override { return static_cast<int>(_views.size()); }
  std::vector<TView*> GetEnumerator() const override { return _views; }

  TView* Item(int index) const override {
    CheckIndex(index);
    return _views[static_cast<size_t>(index)];
  }
  // Raises for a view that is not in the list.
  void Remove(TView* view) override {
    RemoveAt(detail::IndexOf("UiListCollection", _views, view));
  }
  void RemoveAt(int index) override {
    CheckIndex(index);
    TView* view = _views[static_cast<size_t>(index)];
    view->Destroy();
    _views.erase(_views.begin() + index);
  }
  void Clear() override {
    for (TView* v : _views) v->Destroy();
    _views.clear();
  }

 protected:
  void RemapViews(const engine::CloneMap& map) override {
    for (auto& v : _views) v = map.map(v);
  }
  TView* Add(TView* view) {
    _views.push_back(view);
    return view;
  }
  std::vector<TView*> _views;

 private:
  void CheckIndex(int index) const { detail::CheckIndex("UiListCollection", index, _views.size()); }
};

template <class TView, class... TParams>
class UiListCollection : public UiListCollectionBase<TView>, public IUiFactoryOf<TView, TParams...> {
 public:
  TView* Create(TParams... params) override {
    TView* view = this->NewView();
    if constexpr (sizeof...(TParams) > 0) view->Parametrize(params...);
    this->OnCreated(view);
    return this->Add(view);
  }
};

template <class TView>
class UiPooledCollectionBase : public UiCollectionBase<TView>, public IUiPooledCollectionBase<TView> {
 public:
  int Count() const override { return static_cast<int>(_views.size()); }
  int PoolCount() const { return static_cast<int>(_pool.size()); }
  std::vector<TView*> GetEnumerator() const override { return _views; }

  // A view that is not live (already despawned, or never made here) is ignored.
  void Despawn(TView* view) override {
    auto it = std::find(_views.begin(), _views.end(), view);
    if (it == _views.end()) return;
    _views.erase(it);
    view->Hide();
    OnDespawn(view);
    _pool.push_back(view);
  }
  void Clear() override {
    while (!_views.empty()) Despawn(_views.front());
  }

 protected:
  void RemapViews(const engine::CloneMap& map) override {
    for (auto& v : _views) v = map.map(v);
    for (auto& v : _pool) v = map.map(v);
  }
  virtual void OnDespawn(TView* view) { (void)view; }
  TView* Take() {
    if (_pool.empty()) return this->NewView();
    TView* view = _pool.front();
    _pool.erase(_pool.begin());
    return view;
  }
  TView* Add(TView* view) {
    _views.push_back(view);
    return view;
  }
  std::vector<TView*> _pool;
  std::vector<TView*> _views;
};

template <class TView, class... TParams>
class UiPooledCollection : public UiPooledCollectionBase<TView>, public IUiFactoryOf<TView, TParams...> {
 public:
  TView* Create(TParams... params) override {
    TView* view = this->Take();
    if constexpr (sizeof...(TParams) > 0) view->Parametrize(params...);
    this->OnCreated(view);
    return this->Add(view);
  }
};

template <class TView>
class UiResizableListCollection : public UiListCollectionBase<TView>, public IUiResizableListCollectionBase<TView> {
 public:
  // Shrinking removes the oldest views first; a size below 0 counts as 0.
  void Resize(int size) override {
    size = std::max(size, 0);
    while (this->Count() < size) {
      TView* view = this->NewView();
      this->OnCreated(view);
      this->Add(view);
    }
    while (this->Count() > size) this->RemoveAt(0);
  }

  // One set of list operations for both bases.
  int Count() const override { return UiListCollectionBase<TView>::Count(); }
  void Clear() override { UiListCollectionBase<TView>::Clear(); }
  std::vector<TView*> GetEnumerator() const override { return UiListCollectionBase<TView>::GetEnumerator(); }
  TView* Item(int index) const override { return UiListCollectionBase<TView>::Item(index); }
  void Remove(TView* view) override { UiListCollectionBase<TView>::Remove(view); }
  void RemoveAt(int index) override { UiListCollectionBase<TView>::RemoveAt(index); }
};

}  // namespace simple_ui::collections
