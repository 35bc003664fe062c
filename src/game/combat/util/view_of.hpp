#pragma once
// The linked view of an entity as a T, or null when it has none or one of another type; the combat
// skips such entities rather than failing a whole frame.
#include "ecs/game/components/components.hpp"

namespace game::combat::util {

template <class T>
T* ViewOf(const ecs::game::components::LinkComponent& link) {
  return dynamic_cast<T*>(link.View);
}

}  // namespace game::combat::util
