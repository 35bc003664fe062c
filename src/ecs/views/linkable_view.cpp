/*
 * Hashes a view by the address of its transform, cut to int.
 */
#include "ecs/views/linkable_view.hpp"

#include <functional>

namespace ecs::views {

int LinkableView::Hash() const {
  return static_cast<int>(std::hash<const engine::Transform*>{}(&transform()));
}

}  // namespace ecs::views
