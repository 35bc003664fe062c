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
  std::vector<TView*> Views;  // editor-filled

  int Count() const override { return static_cast<int>(Views.size()); }
  std::vector<TView*> GetEnumerator() const override { return Views; }
  TView* Item(int index) const override {
    CheckIndex(index);
    return Views[static_cast<size_t>(index)];
  }
  void Remove(TView* view) override {
    RemoveAt(detail::IndexOf("UiStaticCollection", Views, view));
  }
  void RemoveAt(int index) override {
    CheckIndex(index);
    Views[static_cast<size_t>(index)]->Destroy();
    Views.erase(Views.begin() + index);
  }
  // Forgets the members; destroys nothing.
  void Clear() override { Views.clear(); }
  void onCloned(const engine::CloneMap& map) override {
    for (auto& v : Views) v = map.map(v);
  }

  static void ReadFields(UiStaticCollection& c, const engine::FieldReader& r) { r.readComponents("views", c.Views); }

 private:
  void CheckIndex(int index) const { detail::CheckIndex("UiStaticCollection", index, Views.size()); }
};

template <class TKey, class TView>
class UiUniqueStaticCollection : public engine::Component, public IUiUniqueStaticCollection<TKey, TView> {
 public:
  std::vector<TView*> views;  // editor-filled

  // Builds the keyed look-up; a key met twice raises.
  void awake() override {
    _views.clear();
    for (TView* v : views) {
      if (!v) continue;
      if (!_views.emplace(v->Key(), v).second)
        throw std::invalid_argument("[UiUniqueStaticCollection] Two views of '" + object().name() +
                                    "' have the same key");
    }
  }

  void onCloned(const engine::CloneMap& map) override {
    for (auto& v : views) v = map.map(v);
    for (auto& [k, v] : _views) v = map.map(v);
  }

  int Count() const override { return static_cast<int>(_views.size()); }
  std::vector<TView*> GetEnumerator() const override { return detail::ValuesOf(_views); }
  TView* Item(const TKey& key) const override {
    auto it = _views.find(key);
    if (it == _views.end()) throw std::out_of_range("[UiUniqueStaticCollection] No view with that key");
    return it->second;
  }
  bool Contains(const TKey& key) const override { return _views.count(key) != 0; }
  // A missing key is a no-op.
  void Remove(const TKey& key) override {
    auto it = _views.find(key);
    if (it == _views.end()) return;
    TView* v = it->second;
    _views.erase(it);
    std::erase(views, v);
    v->Destroy();
  }
  void Clear() override {
    for (auto& [k, v] : _views) v->Destroy();
    _views.clear();
    views.clear();
  }

  static void ReadFields(UiUniqueStaticCollection& c, const engine::FieldReader& r) {
    r.readComponents("views", c.views);
  }

 private:
  std::map<TKey, TView*> _views;
};

}  // namespace simple_ui::collections
