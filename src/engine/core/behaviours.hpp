#pragma once
// Small general behaviours that content can use directly.
#include "engine/core/object.hpp"

namespace engine {

// Spins its object at a constant rate (degrees per second around each local axis).
class Rotator : public Component {
 public:
  Vec3 degreesPerSecond{0.f, 45.f, 0.f};
  bool unscaled = false;
  void update() override;
};

// Counts its updates: handy for checking that a scene really runs.
class FrameCounter : public Component {
 public:
  int updates = 0;
  void update() override { ++updates; }
};

void registerBehaviourTypes();

}  // namespace engine
