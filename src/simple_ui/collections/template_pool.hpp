#pragma once
// A small pool of inactive copies of a template component's object.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/instantiate.hpp"
#include "engine/core/object.hpp"

namespace simple_ui::collections {

template <class T>
class TemplatePool {
  static_assert(std::is_base_of_v<engine::Component, T>, "pooled templates are components");

 public:
  // Deactivates the template and makes `capacity` inactive copies under `parent`.
  TemplatePool(T* templateComponent, engine::Transform* parent, int capacity)
      : _template(templateComponent), _parent(parent) {
    if (!_template) throw std::invalid_argument("[TemplatePool] A pool needs a template");
    _template->object().setActive(false);
    _instantiatedTemplates.reserve(static_cast<size_t>(std::max(capacity, 0)));
    for (int i = 0; i < capacity; ++i) {
      T* copy = MakeCopy();
      copy->object().setActive(false);
      _instantiatedTemplates.push_back(copy);
    }
  }

  // The first inactive copy, left inactive; when all are in use a new copy, active.
  T* GetFirstAvailable() {
    for (T* c : _instantiatedTemplates)
      if (!c->object().activeSelf()) return c;
    T* copy = MakeCopy();
    copy->object().setActive(true);
    _instantiatedTemplates.push_back(copy);
    return copy;
  }

  void Release(T* copy) {
    if (std::find(_instantiatedTemplates.begin(), _instantiatedTemplates.end(), copy) != _instantiatedTemplates.end())
      copy->object().setActive(false);
  }
  void ReleaseAll() {
    for (T* c : _instantiatedTemplates) c->object().setActive(false);
  }
  void SetAllToScaleOne() {
    for (T* c : _instantiatedTemplates) c->transform().setLocalScale(engine::Vec3(1.f));
  }
  std::vector<T*> GetActiveTemplates() const {
    std::vector<T*> out;
    for (T* c : _instantiatedTemplates)
      if (c->object().activeSelf()) out.push_back(c);
    return out;
  }
  size_t Size() const { return _instantiatedTemplates.size(); }

 private:
  T* MakeCopy() {
    engine::Object* o = engine::instantiate(_template->object(), _parent, false);
    T* c = o->getComponent<T>();
    if (!c) throw std::logic_error("[TemplatePool] The copy has no pooled component");
    return c;
  }

  std::vector<T*> _instantiatedTemplates;
  T* _template;
  engine::Transform* _parent;
};

}  // namespace simple_ui::collections
