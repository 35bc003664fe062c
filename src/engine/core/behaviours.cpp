/*
 * Turns objects by a rate scaled with the frame's time step and registers the behaviours for use
 * from data.
 */
#include "engine/core/behaviours.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace engine {

void Rotator::update() {
  // At 45 degrees per second, a 0.1 s step turns 4.5 degrees.
  float dt = unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
  transform().rotate(degreesPerSecond * dt, Space::Self);
}

void registerBehaviourTypes() {
  auto& r = ComponentRegistry::instance();
  r.add<Rotator>("Rotator", [](Rotator& c, const FieldReader& f) {
    f("degreesPerSecond", c.degreesPerSecond);
    f("unscaled", c.unscaled);
  });
  r.add<FrameCounter>("FrameCounter");
}

}  // namespace engine
