#pragma once
// The view of a one-shot effect entity.
#include "ecs/views/linkable_view.hpp"

namespace ecs::views {

class ParticleView : public LinkableView {
 public:
  static constexpr const char* TypeName = "ParticleView";
};

}  // namespace ecs::views
