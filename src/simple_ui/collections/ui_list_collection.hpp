/*
 * Keeps views in creation order, in a plain list, a pooled variant and a list that can be resized.
 * A new view comes from the template (or from the pool), receives its creation values, is
 * re-parented and shown, and only then joins the list. Views are held weakly, so queries first
 * drop the dead ones and indexes refer to what is left. Removing destroys a view in the plain
 * list, while the pooled variant hides it and keeps it for the next Create.
 */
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
class UiListCollectionBase : public UiCollectionBase<TView>, public virtual IUiListCollectionBase<TView> {
 public:
  int Count() const override {
    Prune();
    return static_cast<int>(_views.size());
  }
  std::vector<TView*> GetEnumerator() const override {
    Prune();
    return detail::Pointers(_views);
  }

  TView* Item(int index) const override {
    // Pruning comes before the range check because it shifts later views down: with A, B, C and A
    // destroyed elsewhere, index 0 gives B and index 2 raises.
    Prune();
    CheckIndex(index);
    return _views[static_cast<size_t>(index)].get();
  }
  // Raises for a view that is not in the list.
  void Remove(TView* view) override {
    Prune();
    RemoveAt(detail::IndexOf("UiListCollection", _views, view));
  }
  void RemoveAt(int index) override {
    Prune();
    CheckIndex(index);
    TView* view = _views[static_cast<size_t>(index)].get();
    // Taken out of the list before Destroy(), so code run by the destruction no longer finds the
    // view here.
    _views.erase(_views.begin() + index);
    view->Destroy();
  }
  void Clear() override {
    // Forget first: a view's destruction may reach back into the collection.
    auto views = std::move(_views);
    _views.clear();
    // Destroying one view may bring down others in this local list, so each is checked again just
    // before its turn.
    for (auto& v : views)
      if (detail::IsLive(v)) v->Destroy();
  }

 protected:
  void RemapViews(const engine::CloneMap& map) override {
    for (auto& v : _views) v = map.map(v.get());
    Prune();
  }
  TView* Add(TView* view) {
    _views.emplace_back(view);
    return view;
  }
  void Prune() const { detail::DropDead(_views); }
  // Mutable because const queries prune it too.
  mutable std::vector<engine::WeakRef<TView>> _views;

 private:
  void CheckIndex(int index) const { detail::CheckIndex("UiListCollection", index, _views.size()); }
};

template <class TView, class... TParams>
class UiListCollection : public UiListCollectionBase<TView>, public IUiListCollection<TView, TParams...> {
 public:
  TView* Create(TParams... params) override {
    TView* view = this->NewView();
    // Values are handed over before OnCreated() shows the view, so it is not shown with unset
    // ones. With no creation values the call is compiled out, and TView needs no Parametrize().
    if constexpr (sizeof...(TParams) > 0) view->Parametrize(params...);
    this->OnCreated(view);
    return this->Add(view);
  }
};

template <class TView>
class UiPooledCollectionBase : public UiCollectionBase<TView>, public virtual IUiPooledCollectionBase<TView> {
 public:
  int Count() const override {
    Prune();
    return static_cast<int>(_views.size());
  }
  int PoolCount() const {
    Prune();
    return static_cast<int>(_pool.size());
  }
  std::vector<TView*> GetEnumerator() const override {
    Prune();
    return detail::Pointers(_views);
  }

  // A view that is not live (already despawned, destroyed, or never made here) is ignored.
  void Despawn(TView* view) override {
    Prune();
    auto it = std::find_if(_views.begin(), _views.end(), [view](const auto& r) { return r.get() == view; });
    if (!view || it == _views.end()) return;
    _views.erase(it);
    view->Hide();
    OnDespawn(view);
    // Hide() or OnDespawn() may have asked for the view's destruction; such a view is left out of
    // the pool.
    if (detail::IsLive(engine::WeakRef<TView>(view))) _pool.emplace_back(view);
  }
  void Clear() override {
    // Each round takes the front view out, so the loop ends even if despawning kills others. Views
    // A, B, C enter the pool in that order, and a later Take() returns A first.
    for (Prune(); !_views.empty(); Prune()) Despawn(_views.front().get());
  }

 protected:
  void RemapViews(const engine::CloneMap& map) override {
    for (auto& v : _views) v = map.map(v.get());
    for (auto& v : _pool) v = map.map(v.get());
    Prune();
  }
  virtual void OnDespawn(TView* view) { (void)view; }
  // Reuses the view that has waited longest, and instantiates only when the pool is empty. The
  // view taken is in neither list until Add(), so a caller must add it or the collection loses
  // track of it.
  TView* Take() {
    Prune();
    if (_pool.empty()) return this->NewView();
    TView* view = _pool.front().get();
    _pool.erase(_pool.begin());
    return view;
  }
  TView* Add(TView* view) {
    _views.emplace_back(view);
    return view;
  }
  void Prune() const {
    detail::DropDead(_pool);
    detail::DropDead(_views);
  }
  mutable std::vector<engine::WeakRef<TView>> _pool;
  mutable std::vector<engine::WeakRef<TView>> _views;
};

template <class TView, class... TParams>
class UiPooledCollection : public UiPooledCollectionBase<TView>, public IUiPooledCollection<TView, TParams...> {
 public:
  TView* Create(TParams... params) override {
    TView* view = this->Take();
    if constexpr (sizeof...(TParams) > 0) view->Parametrize(params...);
    this->OnCreated(view);
    return this->Add(view);
  }
};

template <class TView>
class UiResizableListCollection : public UiListCollectionBase<TView>, public virtual IUiResizableListCollectionBase<TView> {
 public:
  // Shrinking removes the oldest views first; a size below 0 counts as 0.
  void Resize(int size) override {
    // From A, B, C, D a size of 2 removes A, then B, and leaves C, D. From one view a size of 3
    // makes two more, without creation values. Count() prunes on each pass, so a view that dies
    // meanwhile is made up for.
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
