#pragma once
// A small pool of inactive copies of a template component's object. Copies are held weakly: one
// destroyed elsewhere leaves the pool at its next call.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/instantiate.hpp"
#include "engine/core/object.hpp"
#include "simple_ui/collections/collection_helpers.hpp"

namespace simple_ui::collections {

template <class T>
class TemplatePool {
  static_assert(std::is_base_of_v<engine::Component, T>, "pooled templates are components");

 public:
  // Deactivates the template and makes `capacity` inactive copies under `parent`.
  TemplatePool(T* templateComponent, engine::Transform* parent, int capacity)
      : _template(templateComponent), _parent(parent ? parent->object().lifetime() : std::weak_ptr<engine::LifeToken>()), _parentTransform(parent) {
    if (!templateComponent) throw std::invalid_argument("[TemplatePool] A pool needs a template");
    templateComponent->object().setActive(false);
    _instantiatedTemplates.reserve(static_cast<size_t>(std::max(capacity, 0)));
    for (int i = 0; i < capacity; ++i) {
      T* copy = MakeCopy();
      copy->object().setActive(false);
      _instantiatedTemplates.emplace_back(copy);
    }
  }

  // The first inactive copy, left inactive; when all are in use a new copy, active.
  T* GetFirstAvailable() {
    Prune();
    for (auto& c : _instantiatedTemplates)
      if (!c->object().activeSelf()) return c.get();
    T* copy = MakeCopy();
    copy->object().setActive(true);
    _instantiatedTemplates.emplace_back(copy);
    return copy;
  }

  void Release(T* copy) {
    Prune();
    for (auto& c : _instantiatedTemplates)
      if (c.get() == copy) copy->object().setActive(false);
  }
  void ReleaseAll() {
    Prune();
    for (auto& c : _instantiatedTemplates) c->object().setActive(false);
  }
  void SetAllToScaleOne() {
    Prune();
    for (auto& c : _instantiatedTemplates) c->transform().setLocalScale(engine::Vec3(1.f));
  }
  std::vector<T*> GetActiveTemplates() const {
    Prune();
    std::vector<T*> out;
    for (auto& c : _instantiatedTemplates)
      if (c->object().activeSelf()) out.push_back(c.get());
    return out;
  }
  size_t Size() const {
    Prune();
    return _instantiatedTemplates.size();
  }

 private:
  T* MakeCopy() {
    T* tpl = _template.get();
    if (!tpl) throw std::logic_error("[TemplatePool] The template has been destroyed");
    engine::Transform* parent = _parentTransform && !_parent.expired() ? _parentTransform : nullptr;
    engine::Object* o = engine::instantiate(tpl->object(), parent, false);
    T* c = o->getComponent<T>();
    if (!c) throw std::logic_error("[TemplatePool] The copy has no pooled component");
    return c;
  }
  void Prune() const { detail::DropDead(_instantiatedTemplates); }

  mutable std::vector<engine::WeakRef<T>> _instantiatedTemplates;
  engine::WeakRef<T> _template;
  std::weak_ptr<engine::LifeToken> _parent;  // the parent's object, to know when it is gone
  engine::Transform* _parentTransform;
};

}  // namespace simple_ui::collections
