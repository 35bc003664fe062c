/*
 * Gives list and keyed access to views that already exist, without creating new ones. On wake, raw
 * pointers read from a file become weak references; the keyed collection then asks each live view
 * for its key and builds a map, which its queries use from then on. Queries drop dead views first.
 * Clear() differs between the two: the list merely forgets its members, the keyed collection
 * destroys them.
 */
#pragma once
// Collections whose members are placed in the editor: a list, and a keyed one built once on wake.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/core/field_reader.hpp"
#include "engine/core/object.hpp"
#include "simple_ui/collections/collection_helpers.hpp"
#include "simple_ui/collections/ui_collection_interfaces.hpp"

namespace simple_ui::collections {

template <class TView>
class UiStaticCollection : public engine::Component, public IUiStaticCollection<TView> {
 public:
  // Editor-filled; queries drop members destroyed elsewhere.
  mutable std::vector<engine::WeakRef<TView>> Views;
  // Raw pointers, not counted or returned by the queries until awake() moves them into Views.
  std::vector<TView*> viewsRead;  // as read from a file; bound on wake

  void awake() override {
    for (TView* v : viewsRead) Views.emplace_back(v);
    // Emptied so that another awake() would not append the same views twice.
    viewsRead.clear();
  }
  int Count() const override {
    Prune();
    return static_cast<int>(Views.size());
  }
  std::vector<TView*> GetEnumerator() const override {
    Prune();
    return detail::Pointers(Views);
  }
  TView* Item(int index) const override {
    Prune();
    CheckIndex(index);
    return Views[static_cast<size_t>(index)].get();
  }
  void Remove(TView* view) override {
    Prune();
    RemoveAt(detail::IndexOf("UiStaticCollection", Views, view));
  }
  void RemoveAt(int index) override {
    Prune();
    CheckIndex(index);
    TView* view = Views[static_cast<size_t>(index)].get();
    // The list forgets the view before destroying it, so a call back into the collection sees the
    // shorter list.
    Views.erase(Views.begin() + index);
    view->Destroy();
  }
  // Forgets the members; destroys nothing.
  void Clear() override { Views.clear(); }
  void onCloned(const engine::CloneMap& map) override {
    for (auto& v : Views) v = map.map(v.get());
  }

  static void ReadFields(UiStaticCollection& c, const engine::FieldReader& r) { r.readComponents("views", c.viewsRead); }

 private:
  void Prune() const { detail::DropDead(Views); }
  void CheckIndex(int index) const { detail::CheckIndex("UiStaticCollection", index, Views.size()); }
};

template <class TKey, class TView>
class UiUniqueStaticCollection : public engine::Component, public IUiUniqueStaticCollection<TKey, TView> {
 public:
  // The source for the map built on wake. A view added here afterwards stays unknown to Count(),
  // Item() and Contains() until awake() runs again.
  std::vector<engine::WeakRef<TView>> views;  // editor-filled
  std::vector<TView*> viewsRead;              // as read from a file; bound on wake

  // Builds the keyed look-up; a key met twice raises.
  void awake() override {
    for (TView* v : viewsRead) views.emplace_back(v);
    viewsRead.clear();
    _views.clear();
    for (auto& ref : views) {
      TView* v = ref.get();
      if (!v) continue;
      // The key is read once, here; a view that later reports another key is still found under the
      // old one. emplace() refuses a key already present, so keys 1, 2, 1 raise at the third view.
      if (!_views.emplace(v->Key(), ref).second)
        throw std::invalid_argument("[UiUniqueStaticCollection] Two views of '" + object().name() +
                                    "' have the same key");
    }
  }

  void onCloned(const engine::CloneMap& map) override {
    for (auto& v : views) v = map.map(v.get());
    // Only the views are swapped for their copies; the keys stay as built.
    for (auto& [k, v] : _views) v = map.map(v.get());
  }

  int Count() const override {
    Prune();
    return static_cast<int>(_views.size());
  }
  std::vector<TView*> GetEnumerator() const override {
    Prune();
    return detail::ValuesOf(_views);
  }
  TView* Item(const TKey& key) const override {
    Prune();
    auto it = _views.find(key);
    if (it == _views.end()) throw std::out_of_range("[UiUniqueStaticCollection] No view with that key");
    return it->second.get();
  }
  bool Contains(const TKey& key) const override {
    Prune();
    return _views.count(key) != 0;
  }
  // A missing key is a no-op.
  void Remove(const TKey& key) override {
    Prune();
    auto it = _views.find(key);
    if (it == _views.end()) return;
    TView* v = it->second.get();
    _views.erase(it);
    // Dropped from the source list too, or a later awake() could key it again. Both stores forget
    // the view before Destroy() runs.
    std::erase_if(views, [v](const engine::WeakRef<TView>& r) { return r.get() == v; });
    v->Destroy();
  }
  void Clear() override {
    // Moved to a local first, since a view's destruction may call back into the collection, which
    // must not change the map being walked.
    auto all = std::move(_views);
    _views.clear();
    views.clear();
    for (auto& [k, v] : all)
      if (detail::IsLive(v)) v->Destroy();
  }

  static void ReadFields(UiUniqueStaticCollection& c, const engine::FieldReader& r) {
    r.readComponents("views", c.viewsRead);
  }

 private:
  void Prune() const { detail::DropDeadValues(_views); }
  // Being a map, it enumerates in ascending key order, whatever the order in the editor list.
  mutable std::map<TKey, engine::WeakRef<TView>> _views;
};

}  // namespace simple_ui::collections
