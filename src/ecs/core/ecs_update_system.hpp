#pragma once
// Marks the systems with a per-frame step that the bootstrap runs each frame.
#include "entities/systems.hpp"

namespace ecs::core {

class IEcsUpdateSystem : public virtual entities::IRunSystem {};

}  // namespace ecs::core
