#pragma once
// A view seen as one of its contracts, for systems that cast every linked view every frame: a
// cross-cast through the views' virtual bases is slow, but for one most-derived type the contract
// always sits at the same offset, so the last type's answer is reused and anything else is cast.
#include <cstddef>
#include <typeinfo>

#include "ecs/views/ilinkable.hpp"

namespace ecs::views {

template <class T>
class ViewCaster {
 public:
  // The view as a T, or null (no view, or a view that is not a T).
  T* operator()(ILinkable* view) {
    if (!view) return nullptr;
    const std::type_info* type = &typeid(*view);
    if (type == _type) return _isT ? reinterpret_cast<T*>(reinterpret_cast<std::byte*>(view) + _offset) : nullptr;
    T* t = dynamic_cast<T*>(view);
    _type = type;
    _isT = t != nullptr;
    _offset = t ? reinterpret_cast<std::byte*>(t) - reinterpret_cast<std::byte*>(view) : 0;
    return t;
  }

 private:
  const std::type_info* _type = nullptr;
  bool _isT = false;
  std::ptrdiff_t _offset = 0;
};

}  // namespace ecs::views
