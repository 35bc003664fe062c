#pragma once
// The enabled components of one kind in the loaded scenes, in the order a walk of the scenes meets them,
// walked again only after something that changes what the walk finds (detail::sceneStructureVersion):
// a frame of a scene at rest finds its meshes and lights without visiting every object.
#include <cstdint>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"

namespace engine::render {

template <class T>
class SceneWalkCache {
 public:
  // Valid until the scenes' structure next changes.
  const std::vector<T*>& get() {
    if (!Engine::exists()) {
      items_.clear();
      engine_ = nullptr;
      return items_;
    }
    Engine* e = &Engine::current();
    if (e != engine_ || version_ != detail::sceneStructureVersion) {
      items_ = e->scenes().findObjectsOfType<T>();
      engine_ = e;
      version_ = detail::sceneStructureVersion;
      ++builds_;
    }
    return items_;
  }
  // Counts the walks: lets a caller keep its own per-item data alongside.
  uint64_t builds() const { return builds_; }

 private:
  std::vector<T*> items_;
  const Engine* engine_ = nullptr;
  uint64_t version_ = 0;
  uint64_t builds_ = 0;
};

}  // namespace engine::render
